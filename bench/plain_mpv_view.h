#pragma once

#include <QList>
#include <QOpenGLWidget>
#include <QString>

#include <utility>

struct mpv_handle;
struct mpv_render_context;

namespace tolvek::bench {

/// libmpv's render loop as its own examples draw it, in a widget: the plain player that the program's video view
/// is measured against.
class PlainMpvView : public QOpenGLWidget
{
public:
    using Settings = QList<std::pair<QString, QString>>;

    /// `options` are given to the engine before it starts, `properties` after.
    PlainMpvView(const Settings &options, const Settings &properties);
    ~PlainMpvView() override;
    PlainMpvView(const PlainMpvView &) = delete;
    PlainMpvView &operator=(const PlainMpvView &) = delete;

    void oeffnen(const QString &adresse);

protected:
    void initializeGL() override;
    void paintGL() override;
    /// Draws the engine's newest picture into the widget.
    void renderFrame();

private:
    static void neuesBild(void *self);

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
};

} // namespace tolvek::bench
