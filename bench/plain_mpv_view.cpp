/*
 * Plays video with libmpv inside a QOpenGLWidget. The constructor creates the player, initializeGL
 * attaches a render context to it, and oeffnen loads an address. When mpv has something new to
 * show, neuesBild queues a widget update, which leads through paintGL to drawing into the widget's
 * framebuffer.
 */
#include "plain_mpv_view.h"

#include "core/player/engine_factory.h"

#include <QOpenGLContext>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace tolvek::bench {

namespace {

void *glFunction(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

void setAll(mpv_handle *mpv, const PlainMpvView::Settings &settings,
            int (*set)(mpv_handle *, const char *, const char *))
{
    for (const auto &[name, value] : settings)
        set(mpv, name.toUtf8().constData(), value.toUtf8().constData());
}

} // namespace

PlainMpvView::PlainMpvView(const Settings &options, const Settings &properties)
{
    EngineFactory::prepareProcess();
    m_mpv = mpv_create();
    // Options must be set before mpv_initialize, as some are read only then; properties follow on
    // the running player.
    setAll(m_mpv, options, &mpv_set_option_string);
    mpv_initialize(m_mpv);
    setAll(m_mpv, properties, &mpv_set_property_string);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_render)
            mpv_render_context_report_swap(m_render);
    });
}

PlainMpvView::~PlainMpvView()
{
    // Freeing the render context needs the widget's GL context current and must come before the
    // mpv handle is destroyed.
    makeCurrent();
    if (m_render)
        mpv_render_context_free(m_render);
    doneCurrent();
    mpv_terminate_destroy(m_mpv);
}

void PlainMpvView::oeffnen(const QString &adresse)
{
    mpv_set_property_string(m_mpv, "pause", "no");
    // Keeps the UTF-8 bytes alive while mpv_command reads the pointer.
    const QByteArray a = adresse.toUtf8();
    const char *befehl[] = {"loadfile", a.constData(), nullptr};
    mpv_command(m_mpv, befehl);
}

void PlainMpvView::initializeGL()
{
    mpv_opengl_init_params gl{&glFunction, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // Without a render context, painting and swap reports are skipped.
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0)
        m_render = nullptr;
    else
        mpv_render_context_set_update_callback(m_render, &PlainMpvView::neuesBild, this);
}

void PlainMpvView::paintGL()
{
    renderFrame();
}

void PlainMpvView::renderFrame()
{
    if (!m_render)
        return;
    // The size is in device pixels: 960x540 at ratio 1.5 gives 1440x810.
    mpv_opengl_fbo ziel{int(defaultFramebufferObject()), int(width() * devicePixelRatioF()),
                        int(height() * devicePixelRatioF()), 0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &ziel}, {MPV_RENDER_PARAM_FLIP_Y, &flip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
}

void PlainMpvView::neuesBild(void *self)
{
    // mpv may call this on its own threads and forbids API calls here, so the repaint is queued to
    // the widget's thread.
    QMetaObject::invokeMethod(static_cast<PlainMpvView *>(self), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

} // namespace tolvek::bench
