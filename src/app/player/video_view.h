#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

class QOpenGLFramebufferObject;

namespace tolvek {

class EngineRenderer;
class MediaKitPlayerController;
class UntertitelRahmen;

/// Shows one player's picture through the engine's OpenGL renderer, scaled to fit and centred on black, and
/// its subtitles. The renderer is made with the view's OpenGL context and freed with that context current,
/// before the context or the player's engine goes. Drawing never waits for a picture's display time, and a
/// view nobody sees still takes the engine's pictures (without drawing them) so that playback neither stalls
/// nor counts them as dropped. While its player plays the display is kept awake; when the application goes
/// to the background a playing player is paused (not resumed on return).
class VideoView : public QOpenGLWidget
{
    Q_OBJECT
public:
    /// With `showControls` the subtitles keep the fixed margins; without, they also keep out of the
    /// picture border.
    VideoView(MediaKitPlayerController *player, bool showControls, QWidget *parent = nullptr);
    ~VideoView() override;

    bool hatRenderer() const { return bool(m_renderer); }
    /// The size in device pixels the last picture was drawn in.
    QSize renderGroesse() const { return m_renderGroesse; }
    UntertitelRahmen *untertitel() const { return m_untertitel; }
    /// Frees the renderer with this view's context current; the picture stays black afterwards.
    void rendererFreigeben();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void wachHalten(bool an);
    void bildFaellig();
    void auslassen();
    bool wirdGezeigt() const;

    QPointer<MediaKitPlayerController> m_player;
    std::unique_ptr<EngineRenderer> m_renderer;
    /// The smaller picture of live TV on the safe path at a fixed picture size; none at full size.
    std::unique_ptr<QOpenGLFramebufferObject> m_klein;
    QSize m_renderGroesse;
    UntertitelRahmen *m_untertitel;
    bool m_haeltWach = false;
    /// The last paint drew a new picture of the engine, which its swap puts on screen.
    bool m_neuGemalt = false;
    /// One queued hand-over of a due picture at a time.
    std::atomic<bool> m_bildGeplant = false;
    /// Takes a due picture that no paint came for (the window is covered, minimised or on another desktop).
    QTimer m_nachhol;
};

} // namespace tolvek
