/*
 * Runs the start-up intro as a set of one-way steps. The first show event chooses between the
 * video, the drawn animation and going straight on, and goOn() leads out of each of them, once.
 * The video path is a coroutine: while it waits, an error can switch to the animation or the
 * screen can be destroyed, so it checks after a wait that the screen still lives and that m_player
 * is still the player it started. Emptying m_player is therefore how the other methods call the
 * coroutine off.
 */
#include "features/startup/splash_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/eigener_ordner.h"
#include "core/utils/key_codes.h"
#include "core/utils/ok_tasten.h"
#include "core/utils/scheduler.h"
#include "features/shared/after_frame.h"
#include "features/shared/rand_frei.h"
#include "features/shared/timeline.h"
#include "features/startup/bild_rand_frage.h"
#include "features/startup/intro_bild.h"
#include "features/startup/intro_gate.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/setup_screen.h"
#include "features/startup/start_label.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"
#include "root/navigator.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>

#include <algorithm>
#include <stdexcept>

namespace tolvek {

namespace {

// Files the program reads from disk beside itself: the engine cannot read the Qt resources.
QString eigenesAsset(const QString &name)
{
    return eigenerOrdner() + QStringLiteral("/assets/") + name;
}

// `kontext` gives the user's language: the product's own tagline is shown in it, a brand's as the brand wrote it.
IntroMarke introMarke(const QWidget *kontext)
{
    const Branding &branding = Branding::instance();
    IntroMarke marke;
    marke.name = branding.appName;
    marke.tagline = branding.tagline;
    // Without a language from `kontext` the branding's untranslated tagline set above stays.
    if (const std::optional<L> l = L::tryOf(kontext); l && branding.tagline == Branding::kProductTagline)
        marke.tagline = l->produktTagline();
    marke.schriftFamilie = branding.fontFamily().value_or(QString());
    marke.zeichenAbstand = branding.font == QLatin1String("hand") ? 1 : 6;
    if (branding.hasLogo)
        marke.logo = QPixmap(eigenesAsset(QStringLiteral("brand/logo.png")));
    if (branding.hasBackground)
        marke.hintergrund = QPixmap(eigenesAsset(QStringLiteral("brand/bg.png")));
    marke.akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    return marke;
}

std::unique_ptr<PlayerController> vorspannPlayer()
{
    MediaKitPlayerOptionen optionen;
    optionen.adressen = PlayerAdressen::Lokal;
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

// The player goes with its own task, so the screen never waits for it; its errors change nothing any more.
QCoro::Task<> anhaltenUndEntsorgen(std::shared_ptr<PlayerController> player)
{
    // Two separate try blocks, so that a stop() that throws does not keep dispose() from running.
    // The shared_ptr is taken by value: the coroutine holds the player alive until both are
    // through.
    try {
        co_await player->stop();
    } catch (...) {
    }
    try {
        co_await player->dispose();
    } catch (...) {
    }
}
} // namespace

// The member order in the class matters here: m_umgebung comes first because scheduler, clock and
// gate are bound from it, then the timeline that takes them, then the picture that takes the
// timeline. The pointers in `umgebung` are not owned and must outlive the screen.
SplashScreen::SplashScreen(QWidget *parent, SplashUmgebung umgebung)
    : QWidget(parent), m_umgebung(std::move(umgebung)),
      m_scheduler(m_umgebung.scheduler ? *m_umgebung.scheduler : Scheduler::system()),
      m_clock(m_umgebung.clock ? *m_umgebung.clock : Clock::system()),
      m_gate(m_umgebung.gate ? *m_umgebung.gate : IntroGate::instance()),
      m_verlauf(new Timeline(kAnimationMs, m_scheduler, m_clock, this)),
      m_bild(new IntroBild(introMarke(parent), *m_verlauf, this)),
      m_version(startLabel(QStringLiteral("splash-version"), kFusszeileGroesse, 0.5, this)),
      m_raster(new QGridLayout(this)), m_sicherung(m_scheduler, this), m_nachlauf(m_scheduler, this)
{
    setObjectName(QStringLiteral("SplashScreen"));
    // Filled in here so that playIntro() can use both without checking for empty values.
    if (!m_umgebung.player)
        m_umgebung.player = vorspannPlayer;
    if (m_umgebung.vorspann.isEmpty())
        m_umgebung.vorspann = eigenesAsset(QStringLiteral("vorspann.mp4"));

    m_bild->setObjectName(QStringLiteral("splash"));
    m_bild->setFocusPolicy(Qt::StrongFocus);
    m_version->setContentsMargins(0, 0, 0, kFusszeileRand);
    m_version->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_raster->setContentsMargins(0, 0, 0, 0);
    // Picture and version line share one grid cell and overlap; the label was created later and so
    // lies on top.
    m_raster->addWidget(m_bild, 0, 0);
    m_raster->addWidget(m_version, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);

    connect(m_verlauf, &Timeline::tick, m_bild, qOverload<>(&QWidget::update));
    // The finished picture stays for a moment: without a skip the drawn intro takes about 4000 +
    // 700 = 4700 ms until goOn().
    connect(m_verlauf, &Timeline::finished, this, [this] { m_nachlauf.start(kNachlaufMs, [this] { goOn(); }); });
    retranslate();
}

SplashScreen::~SplashScreen()
{
    // Covers a screen that is closed before startAnimation() or goOn() ran. After a full run this
    // is a repeated release, so freigeben() has to bear several calls.
    m_gate.freigeben();
    playerLoslassen();
}

void SplashScreen::continueAfterIntro()
{
    const AppSettings &settings = AppSettings::instance();
    if (settings.isConfigured() || settings.ohneZugang)
        Navigator::instance().replaceAll([](QWidget *parent) { return new ProfilePickerScreen(parent); });
    else
        Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); });
}

bool SplashScreen::videoSichtbar() const
{
    return m_video && m_player;
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event again after each hide() and show(); only the first one may start
    // the intro.
    if (m_gestartet)
        return;
    m_gestartet = true;
    starten();
}

void SplashScreen::starten()
{
    afterFrame(m_bild, [bild = m_bild] { bild->setFocus(Qt::OtherFocusReason); });
    const Branding &branding = Branding::instance();
    // A logo alone makes the brand a foreign one, even under the product's name. introAus is asked
    // only for the own brand, so another brand's drawn intro plays regardless of it.
    const bool eigeneMarke = !branding.hasLogo && branding.appName == Branding::kProductName;
    if (!eigeneMarke)
        startAnimation();
    else if (AppSettings::instance().introAus)
        afterFrame(this, [this] { goOn(); });
    else
        startDetached(playIntro());
}

// Until m_player is set, only the local `player` owns the engine and this coroutine has to dispose
// of it; from then on playerLoslassen() does. `gehalten` records which of the two applies.
QCoro::Task<> SplashScreen::playIntro()
{
    const QPointer<SplashScreen> self = this;
    std::shared_ptr<PlayerController> player;
    bool gehalten = false;
    std::optional<QString> fehler;
    try {
        // Before the engine: making and starting it doubles the memory of the start for a file that is not there.
        if (!QFileInfo::exists(m_umgebung.vorspann))
            throw std::runtime_error(QFileInfo(m_umgebung.vorspann).fileName().toStdString() + " fehlt");
        player = m_umgebung.player();
        co_await player->init();
        if (!self) {
            startDetached(anhaltenUndEntsorgen(player));
            co_return;
        }
        m_player = player;
        gehalten = true;
        connect(player.get(), &PlayerController::completed, this, [this](bool fertig) {
            if (fertig)
                goOn();
        });
        connect(player.get(), &PlayerController::error, this, [this] { fallback(); });
        // Keeps running while the video plays, so a clip that never reports its end still leads on
        // after 15 seconds. playerLoslassen() cancels it.
        m_sicherung.start(kSicherungMs, [this] { goOn(); });
        // The engine decodes the picture only while a view draws it: the view and its first frame come before the
        // open, or a clip without sound would open with no stream at all.
        videoZeigen();
        co_await NextFrame{};
        // The error signal may have run fallback() during the wait. The drawn intro is then
        // already running, and this coroutine must leave without touching the player again.
        if (!self || !haelt(player))
            co_return;
        co_await player->open(m_umgebung.vorspann, {}, false);
        if (!self || !haelt(player))
            co_return;
        co_await ersterBild(player);
        if (!self || !haelt(player))
            co_return;
        CrashLog::note(QStringLiteral("VORSPANN: Video laeuft"));
        co_await player->play();
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    } catch (...) {
        fehler = QStringLiteral("unbekannter Fehler");
    }
    if (!fehler)
        co_return;
    // For example when init() threw. A held player is left out, or it would be stopped and
    // disposed of twice.
    if (player && !gehalten)
        startDetached(anhaltenUndEntsorgen(player));
    // A player taken away meanwhile (fallback, skip, close) fails as a matter of course.
    if (!self || (gehalten && !haelt(player)))
        co_return;
    CrashLog::note(QStringLiteral("VORSPANN: Start fehlgeschlagen (%1)").arg(*fehler));
    // fallback() returns at once without a player, so a missing file or a failed init() has to
    // start the animation directly.
    if (m_player)
        fallback();
    else if (!m_animationGestartet)
        startAnimation();
}

QCoro::Task<> SplashScreen::ersterBild(std::shared_ptr<PlayerController> player)
{
    const QPointer<SplashScreen> self = this;
    // Local references, because `this` may be gone after a co_await while scheduler and clock live
    // outside the screen.
    Scheduler &scheduler = m_scheduler;
    Clock &clock = m_clock;
    const qint64 bis = clock.monotonicMs() + kErstesBildMs;
    while (self && haelt(player)) {
        if (co_await player->videoInfo())
            break;
        const qint64 rest = bis - clock.monotonicMs();
        if (rest <= 0)
            break;
        // The last pause is cut to the time left: if the queries took no time, 33 pauses of 60 ms
        // make 1980 ms and the next one lasts 20 ms.
        co_await SchedulerPause{scheduler, std::min(kBildFrageMs, rest)};
    }
    co_await NextFrame{};
}

bool SplashScreen::haelt(const std::shared_ptr<PlayerController> &player) const
{
    return player && m_player == player;
}

void SplashScreen::fallback()
{
    // One failure can arrive twice, as a signal and as an exception in playIntro(); the first call
    // empties m_player and the second ends here.
    if (m_animationGestartet || !m_player)
        return;
    CrashLog::note(QStringLiteral("VORSPANN: Video fehlgeschlagen \u2014 Ersatz gezeichnet"));
    playerLoslassen();
    startAnimation();
}

void SplashScreen::playerLoslassen()
{
    m_sicherung.cancel();
    videoWeg();
    if (!m_player)
        return;
    // m_player is emptied before the detached task starts, so haelt() is false from here on. The
    // disconnect keeps signals sent during the stop from reaching this screen.
    std::shared_ptr<PlayerController> player = std::move(m_player);
    m_player.reset();
    disconnect(player.get(), nullptr, this, nullptr);
    startDetached(anhaltenUndEntsorgen(std::move(player)));
}

void SplashScreen::startAnimation()
{
    if (m_animationGestartet)
        return;
    m_animationGestartet = true;
    // The gate opens when the animation starts, not when it ends; a running video keeps it closed
    // until goOn().
    m_gate.freigeben();
    m_verlauf->start();
}

void SplashScreen::goOn()
{
    if (m_weiter)
        return;
    // Set before calling out, so a second trigger during the call returns at once. The player is
    // not touched here; the destructor releases it.
    m_weiter = true;
    m_gate.freigeben();
    if (m_umgebung.weiter)
        m_umgebung.weiter();
    else
        BildRandFrage::vorschalten(&m_scheduler);
}

void SplashScreen::videoZeigen()
{
    if (m_video || !m_player)
        return;
    QWidget *video = m_player->buildVideo(false);
    video->setObjectName(QStringLiteral("splash-video"));
    video->setFocusPolicy(Qt::NoFocus);
    // A click on the video skips as anywhere else.
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_videoRand = new RandFrei(video);
    m_raster->addLayout(m_videoRand, 0, 0);
    video->raise();
    video->show();
    m_video = video;
}

// Deleting a layout does not delete its widgets, so both need their own delete. Null is allowed,
// and the QPointers clear themselves.
void SplashScreen::videoWeg()
{
    delete m_video;
    delete m_videoRand;
}

void SplashScreen::keyPressEvent(QKeyEvent *event)
{
    const int taste = event->key();
    const bool ueberspringt = istAktivierTaste(logicalKeyFromQt(taste)) || taste == Qt::Key_MediaTogglePlayPause ||
                              taste == Qt::Key_Escape || taste == Qt::Key_Back;
    if (!ueberspringt) {
        // The base class ignores the event, so the key can still reach the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    goOn();
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    goOn();
}

void SplashScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SplashScreen::retranslate()
{
    m_version->setText(L::of(this).shVersion(QStringLiteral(TOLVEK_VERSION)));
}

} // namespace tolvek
