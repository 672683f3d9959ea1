#include "player/video_view.h"

#include "core/playback/player_registry.h"
#include "core/player/player_engine.h"
#include "core/utils/detached_task.h"
#include "player/frame_clock.h"
#include "player/keep_awake.h"
#include "player/media_kit_player_controller.h"
#include "player/untertitel_rahmen.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace tolvek {

namespace {

QCoro::Task<> anhalten(QPointer<MediaKitPlayerController> player)
{
    if (!player)
        co_return;
    try {
        co_await player->pause();
    } catch (...) {
    }
}

} // namespace

VideoView::VideoView(MediaKitPlayerController *player, bool showControls, QWidget *parent)
    : QOpenGLWidget(parent), m_player(player), m_untertitel(new UntertitelRahmen(!showControls, this))
{
    setMinimumSize(1, 1);
    if (!player)
        return;
    m_untertitel->setText(player->untertitelText());
    connect(player, &MediaKitPlayerController::untertitelGeaendert, m_untertitel, &UntertitelRahmen::setText);
    connect(player, &PlayerController::playingChanged, this, &VideoView::wachHalten);
    connect(player, &MediaKitPlayerController::entsorgt, this, [this] {
        wachHalten(false);
        rendererFreigeben();
    });
    wachHalten(player->spielt());
    connect(&PlayerRegistry::instance(), &PlayerRegistry::imHintergrund, this, [this] {
        if (m_player && m_player->spielt())
            startDetached(anhalten(m_player));
    });
}

VideoView::~VideoView()
{
    wachHalten(false);
    rendererFreigeben();
}

void VideoView::wachHalten(bool an)
{
    if (an == m_haeltWach)
        return;
    m_haeltWach = an;
    an ? KeepAwake::halten() : KeepAwake::loslassen();
}

void VideoView::initializeGL()
{
    // The context goes with the window, e.g. when the view moves to another top-level window.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &VideoView::rendererFreigeben, Qt::UniqueConnection);
    if (!m_player || m_renderer)
        return;
    m_renderer = m_player->rendererOeffnen(this);
    if (!m_renderer)
        return;
    QPointer<VideoView> self(this);
    m_renderer->setUpdate(
        [self] { QMetaObject::invokeMethod(self, qOverload<>(&QWidget::update), Qt::QueuedConnection); });
}

void VideoView::rendererFreigeben()
{
    if (!m_renderer)
        return;
    m_renderer->setUpdate({});
    // Without a context (never shown, or already gone) the renderer is freed as it is; the engine copes.
    const bool kontext = context() && context()->isValid();
    if (kontext)
        makeCurrent();
    if (m_player)
        m_player->rendererSchliessen(this);
    m_renderer.reset();
    if (kontext)
        doneCurrent();
}

void VideoView::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (m_renderer) {
        const qreal dpr = devicePixelRatioF();
        m_renderer->render(int(defaultFramebufferObject()), int(width() * dpr), int(height() * dpr));
    }
    FrameClock::instance().gezeichnet();
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    m_untertitel->setGeometry(rect());
}

} // namespace tolvek
