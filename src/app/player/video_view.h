#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <memory>

namespace tolvek {

class EngineRenderer;
class MediaKitPlayerController;
class UntertitelRahmen;

/// Shows one player's picture through the engine's OpenGL renderer, scaled to fit and centred on black, and
/// its subtitles. The renderer is made with the view's OpenGL context and freed with that context current,
/// before the context or the player's engine goes. While its player plays the display is kept awake; when
/// the application goes to the background a playing player is paused (not resumed on return).
class VideoView : public QOpenGLWidget
{
    Q_OBJECT
public:
    /// With `showControls` the subtitles keep the fixed margins; without, they also keep out of the
    /// picture border.
    VideoView(MediaKitPlayerController *player, bool showControls, QWidget *parent = nullptr);
    ~VideoView() override;

    bool hatRenderer() const { return bool(m_renderer); }
    UntertitelRahmen *untertitel() const { return m_untertitel; }
    /// Frees the renderer with this view's context current; the picture stays black afterwards.
    void rendererFreigeben();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void wachHalten(bool an);

    QPointer<MediaKitPlayerController> m_player;
    std::unique_ptr<EngineRenderer> m_renderer;
    UntertitelRahmen *m_untertitel;
    bool m_haeltWach = false;
};

} // namespace tolvek
