#include "player/video_view.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/frame_timings.h"
#include "core/playback/player_registry.h"
#include "core/player/player_engine.h"
#include "core/utils/detached_task.h"
#include "player/bild_skala.h"
#include "player/frame_clock.h"
#include "player/keep_awake.h"
#include "player/media_kit_player_controller.h"
#include "player/untertitel_rahmen.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QWindow>

namespace tolvek {

namespace {

// A little over two frames at 25 frames per second: a paint that has not come by then will not come.
constexpr int kNachholMs = 100;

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
    // The engine's pictures are no interface frames for the performance probe.
    FrameTimings::instance().videoMelden(this);
    m_nachhol.setSingleShot(true);
    m_nachhol.setInterval(kNachholMs);
    connect(&m_nachhol, &QTimer::timeout, this, &VideoView::auslassen);
    // Telling the engine when a picture reached the screen keeps its timing right; the player learns of each new one,
    // by which the live screens judge whether the picture moves.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_renderer)
            m_renderer->reportSwap();
        if (std::exchange(m_neuGemalt, false) && m_player)
            m_player->bildGezeigt();
    });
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
    // Called on an engine thread; no call comes after `setUpdate({})`, which runs before the view goes.
    m_renderer->setUpdate([this] {
        if (!m_bildGeplant.exchange(true))
            QMetaObject::invokeMethod(this, &VideoView::bildFaellig, Qt::QueuedConnection);
    });
}

bool VideoView::wirdGezeigt() const
{
    const QWindow *fenster = window()->windowHandle();
    return isVisible() && fenster && fenster->isExposed() && !window()->isMinimized();
}

void VideoView::bildFaellig()
{
    m_bildGeplant = false;
    if (!m_renderer)
        return;
    // Before the picture is drawn: whoever sees it may rely on the player's delivery (a preview handing its stream
    // on, for one).
    if (m_player)
        m_player->angabenNachsehen();
    if (!wirdGezeigt()) {
        auslassen();
        return;
    }
    update();
    if (!m_nachhol.isActive())
        m_nachhol.start();
}

void VideoView::auslassen()
{
    if (!m_renderer || !context() || !context()->isValid())
        return;
    makeCurrent();
    if (m_renderer->frameDue()) {
        m_renderer->skip();
        m_renderer->reportSwap();
    }
    doneCurrent();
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
    m_klein.reset();
    if (kontext)
        doneCurrent();
}

void VideoView::paintGL()
{
    m_nachhol.stop();
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (m_renderer) {
        // Asked before the render takes the due picture: a paint for another reason draws the last one again.
        m_neuGemalt = m_renderer->frameDue() || m_neuGemalt;
        const qreal dpr = devicePixelRatioF();
        const QSize voll(int(width() * dpr), int(height() * dpr));
        const QSize groesse = m_player ? tolvek::renderGroesse(voll, m_player->live(), m_player->reliableDecode(),
                                                               AppSettings::instance().videoScale)
                                       : voll;
        m_renderGroesse = groesse;
        if (groesse == voll) {
            m_klein.reset();
            m_renderer->render(int(defaultFramebufferObject()), voll.width(), voll.height());
        } else {
            // A smaller picture costs the weak box fewer pixels; the view scales it up to its size.
            if (!m_klein || m_klein->size() != groesse)
                m_klein = std::make_unique<QOpenGLFramebufferObject>(groesse);
            m_renderer->render(int(m_klein->handle()), groesse.width(), groesse.height());
            QOpenGLFramebufferObject::blitFramebuffer(nullptr, QRect(QPoint(), voll), m_klein.get(),
                                                      QRect(QPoint(), groesse), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    }
    FrameClock::instance().gezeichnet();
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    m_untertitel->setGeometry(rect());
}

} // namespace tolvek
