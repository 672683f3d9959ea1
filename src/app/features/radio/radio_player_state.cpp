/*
 * Drives one player through a list of stations and turns its signals and failures into the title,
 * error and buffering values the page reads. starten() brings the engine up once and wechseln()
 * moves the position; both open the station through oeffnen(), and geaendert() tells the page to
 * read again. The coroutines can outlast this object, so they check a QPointer after a wait before
 * they touch members.
 */
#include "features/radio/radio_player_state.h"

#include "core/config/app_settings.h"
#include "core/metadata/workload_gate.h"
#include "core/radio/radio_browser.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "player/player_controller.h"

#include <QPointer>

#include <exception>

namespace tolvek {

namespace {

// Deleted by the event loop once released: the engine may still be inside its own signal then.
std::shared_ptr<PlayerController> spaeterLoeschen(std::unique_ptr<PlayerController> player)
{
    return std::shared_ptr<PlayerController>(player.release(), [](PlayerController *p) { p->deleteLater(); });
}

// `fehler` must not be null, as rethrowing a null pointer is undefined; both callers test it
// first. Exceptions not derived from std::exception get the fixed text.
QString fehlerText(std::exception_ptr fehler)
{
    try {
        std::rethrow_exception(fehler);
    } catch (const std::exception &e) {
        return maskiereZugangsdaten(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return QStringLiteral("Unbekannter Fehler");
}

} // namespace

// Three stations and a start of 7 give position 2. An empty list gives max(0, −1) = 0 as the upper
// bound, so clamp's bounds never cross and the position is 0.
RadioPlayerState::RadioPlayerState(QList<RadioStation> stations, int start, std::unique_ptr<PlayerController> player,
                                   QObject *parent)
    : QObject(parent), m_stations(std::move(stations)),
      m_position(std::clamp(start, 0, std::max(0, int(m_stations.size()) - 1))),
      m_halter({}, false, Clock::system(), Scheduler::system(), PlayerHalter::Freigabe::anhaltenUndEntsorgen)
{
    m_halter.uebernehmen(spaeterLoeschen(std::move(player)));
    PlayerController *engine = &m_halter.player();
    connect(engine, &PlayerController::nowPlaying, this, [this](const std::optional<QString> &titel) {
        m_titel = titel;
        emit geaendert();
    });
    connect(engine, &PlayerController::bufferingChanged, this, [this](bool puffert) {
        m_puffert = puffert;
        emit geaendert();
    });
    connect(engine, &PlayerController::error, this, [this](const QString &text) {
        m_fehler = maskiereZugangsdaten(text);
        emit geaendert();
    });
    connect(engine, &PlayerController::playingChanged, this, &RadioPlayerState::spieltGerade);
}

RadioPlayerState::~RadioPlayerState()
{
    // Comes first, so that nothing the engine signals while it is being stopped reaches this
    // half-destroyed object.
    disconnect(player(), nullptr, this, nullptr);
    if (m_gezaehlt)
        WorkloadGate::instance().playbackStopped();
    m_halter.freigeben();
}

// Counts once and ignores `false`, so a pause or a station change does not end the count; the
// destructor gives the one matching playbackStopped().
void RadioPlayerState::spieltGerade(bool playing)
{
    if (playing && !m_gezaehlt) {
        m_gezaehlt = true;
        WorkloadGate::instance().playbackStarted();
    }
}

QCoro::Task<> RadioPlayerState::starten()
{
    if (m_gestartet || m_stations.isEmpty())
        co_return;
    // Set before the first wait, so a second call during init() returns at once.
    m_gestartet = true;
    QPointer<RadioPlayerState> self(this);
    PlayerController *player = &m_halter.player();
    std::exception_ptr fehler;
    try {
        QCoro::Task<> starting = player->init();
        co_await std::move(starting);
        if (!self)
            co_return;
        QCoro::Task<> volume = player->setVolume(AppSettings::instance().playerVolume);
        co_await std::move(volume);
    } catch (...) {
        fehler = std::current_exception();
    }
    // Closed while the engine started: nothing is opened.
    if (!self)
        co_return;
    if (fehler) {
        m_puffert = false;
        m_fehler = fehlerText(fehler);
        emit geaendert();
        co_return;
    }
    co_await oeffnen();
}

void RadioPlayerState::wechseln(int offset)
{
    const int ziel = m_position + offset;
    if (ziel < 0 || ziel >= m_stations.size())
        return;
    m_position = ziel;
    startDetached(oeffnen());
}

QCoro::Task<> RadioPlayerState::oeffnen()
{
    // A copy, since m_position can move on, or the object can go, during the wait. The values of
    // the previous station are cleared and announced before opening, so the page changes at once.
    const RadioStation station = m_stations[m_position];
    m_titel.reset();
    m_fehler.reset();
    m_puffert = true;
    emit geaendert();
    QPointer<RadioPlayerState> self(this);
    std::exception_ptr fehler;
    try {
        QCoro::Task<> opening = m_halter.player().open(station.url);
        co_await std::move(opening);
    } catch (...) {
        fehler = std::current_exception();
    }
    if (!self)
        co_return;
    if (fehler) {
        m_puffert = false;
        m_fehler = fehlerText(fehler);
        emit geaendert();
        co_return;
    }
    // Reached only when open() ended without an exception, so a station that failed to open is not
    // reported.
    startDetached(RadioBrowser::instance().klickMelden(station.stationuuid));
}

} // namespace tolvek
