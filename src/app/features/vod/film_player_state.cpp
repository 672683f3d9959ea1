#include "features/vod/film_player_state.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/adress_probe.h"
#include "core/playback/adress_pruefung.h"
#include "core/playback/buffer_tuner.h"
#include "player/wiedergabe_hilfen.h"
#include "core/profiles/media_progress.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "features/vod/vod_detail_state.h"
#include "player/player_controller.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

using std::chrono::milliseconds;

namespace {

QCoro::Task<> speichern(qint64 id, milliseconds stelle, milliseconds dauer, QString titel, std::optional<int> jahr)
{
    co_await ProfileManager::instance().saveMovieProgress(id, stelle, dauer, std::move(titel), jahr);
}

} // namespace

FilmPlayerState::FilmPlayerState(VodDetailState &seite, bool unterbau, Scheduler &scheduler,
                                 FilmPlayerUmgebung umgebung, QObject *parent)
    : QObject(parent), m_seite(seite), m_unterbau(unterbau), m_scheduler(scheduler), m_umgebung(std::move(umgebung)),
      m_clock(m_umgebung.clock ? *m_umgebung.clock : Clock::system()),
      m_adressWahl(m_umgebung.adressWahl ? *m_umgebung.adressWahl : AdressWahl::instance()), m_waechter(scheduler, this)
{
    if (!m_umgebung.frageAdresse) {
        const XtreamConfig config = m_seite.client().config();
        Scheduler *uhr = &m_scheduler;
        m_umgebung.frageAdresse = [config, uhr] { return frageAdresse(config, *uhr); };
    }
    if (!m_umgebung.speichern)
        m_umgebung.speichern = speichern;
    m_adressPruefung = new AdressPruefung(m_adressWahl, m_umgebung.frageAdresse, m_clock, this);
}

FilmPlayerState::~FilmPlayerState()
{
    m_waechter.cancel();
    // Leaving keeps the position reached, whatever the regular saves did.
    if (m_gestartet && m_dauer > milliseconds(0) && m_position > kMindestStelle)
        startDetached(sichern(m_position));
    if (m_tuner)
        m_tuner->dispose();
    if (m_controller) {
        m_controller->disconnect(this);
        startDetached(controllerEntsorgen(m_controller));
    }
}

PlayerController &FilmPlayerState::controller()
{
    if (!m_controller) {
        m_controller = m_umgebung.controller ? m_umgebung.controller() : PlayerController::fuerFilm();
        QPointer<PlayerController> player(m_controller.get());
        auto setter = [player](int seconds) { return pufferSetzen(player, seconds); };
        m_tuner = std::make_unique<BufferTuner>(setter, false, &m_clock, &m_scheduler);
    }
    return *m_controller;
}

void FilmPlayerState::seek(Dauer stelle)
{
    if (m_controller)
        startDetached(springen(m_controller, stelle));
}

QCoro::Task<> FilmPlayerState::initPlayer()
{
    QPointer<FilmPlayerState> self(this);
    // Subscribed before `init`: a player without an engine says why on its error stream.
    PlayerController *c = &controller();
    connect(c, &PlayerController::playingChanged, this, &FilmPlayerState::onPlaying);
    connect(c, &PlayerController::bufferingChanged, this, &FilmPlayerState::onBuffering);
    connect(c, &PlayerController::error, this, [this](const QString &text) { startDetached(onError(text)); });
    connect(c, &PlayerController::durationChanged, this, &FilmPlayerState::onDuration);
    connect(c, &PlayerController::positionChanged, this, &FilmPlayerState::onPosition);
    connect(c, &PlayerController::completed, this, &FilmPlayerState::onCompleted);
    try {
        co_await c->init();
        if (!self)
            co_return;
        co_await c->setVolume(AppSettings::instance().playerVolume);
    } catch (const std::exception &) {
        co_return; // no engine: nothing plays, and its reason is shown
    }
    if (!self)
        co_return;
    m_bereit = true;
    emit bereitGeworden();
    emit geaendert();
    if (m_seite.autoPlay())
        startDetached(startPlayback());
}

QCoro::Task<> FilmPlayerState::startPlayback()
{
    if (!m_bereit)
        co_return;
    QPointer<FilmPlayerState> self(this);
    // A position saved on another device counts: the sync check has had its (short) say first.
    const QFuture<void> abgleich = m_seite.abgleich();
    co_await abgleich;
    if (!self)
        co_return;
    m_fertigGesichert = false;
    const VodItem &film = m_seite.film();
    const std::optional<MediaProgress> stand =
        ProfileManager::instance().movieProgressFor(m_seite.aktiv().streamId(), film.title(), film.year());
    m_startZiel = stand && stand->position() > kMindestStelle ? std::optional<Dauer>(stand->position()) : std::nullopt;
    m_oeffnungsStart = m_startZiel;
    m_direktZiel.reset();
    m_gestartet = true;
    fehlerLoeschen();
    m_vollbild = true;
    emit wiedergabeGestartet();
    emit geaendert();
    m_tuner->started();
    co_await oeffne(m_seite.aktiv().url(), m_startZiel);
    if (self && m_gestartet)
        startWaechterScharf();
}

QCoro::Task<> FilmPlayerState::oeffne(QString adresse, std::optional<Dauer> startAt)
{
    m_oeffnung.beginnen();
    const int nr = m_oeffnung.nr();
    m_aktuelleAdresse = m_adressWahl.aufAktuell(adresse);
    m_oeffnungsStart = startAt;
    QPointer<FilmPlayerState> self(this);
    std::optional<QString> fehler;
    try {
        co_await controller().open(*m_aktuelleAdresse, {}, true, startAt);
    } catch (const PlayerAdressFehler &e) {
        fehler = QString::fromUtf8(e.what());
    } catch (const PlayerZustandsFehler &) {
        // Closing the page ends a running open so; a player without an engine has said why already.
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    if (!self || !fehler || !m_oeffnung.istAktuell(nr))
        co_return;
    // An address the player refuses stays refused: the reason at once, and no watchdog after it.
    m_waechter.cancel();
    fehlerZeigen(maskiereZugangsdaten(*fehler));
}

void FilmPlayerState::onDuration(Dauer dauer)
{
    m_dauer = dauer;
    if (dauer <= milliseconds(0))
        return;
    m_adressWahl.stromLaeuft(m_aktuelleAdresse.value_or(QString()));
    if (!m_startZiel)
        return;
    const Dauer ziel = *std::exchange(m_startZiel, std::nullopt);
    if (ziel < dauer)
        m_direktZiel = ziel;
    else if (m_controller)
        startDetached(springen(m_controller, milliseconds(0))); // remembered at or past the end: from the start
}

void FilmPlayerState::onPosition(Dauer position)
{
    m_position = position;
    // Some streams ignore the start position: the first report tells.
    if (const std::optional<Dauer> ziel = direktstartVerfehlt(std::exchange(m_direktZiel, std::nullopt), position);
        ziel && m_controller)
        startDetached(springen(m_controller, *ziel));
    maybeSaveProgress();
    const qint64 jetzt = m_clock.monotonicMs();
    if (m_leisteSichtbar && jetzt - m_letzteAnzeigeMs > kAnzeigeAbstandMs) {
        m_letzteAnzeigeMs = jetzt;
        emit geaendert();
    }
}

void FilmPlayerState::onPlaying(bool playing)
{
    m_playing = playing;
    if (playing) {
        fehlerLoeschen();
        m_seite.wiedergabeBegonnen();
    }
    emit geaendert();
}

void FilmPlayerState::onBuffering(bool buffering)
{
    if (buffering && m_tuner)
        m_tuner->stalled();
    m_buffering = buffering;
    emit geaendert();
}

void FilmPlayerState::onCompleted(bool completed)
{
    if (completed && m_gestartet)
        startDetached(onMovieEnd());
}

QCoro::Task<> FilmPlayerState::onError(QString text)
{
    QPointer<FilmPlayerState> self(this);
    QCoro::Task<bool> wechsel = adressWechsel();
    const bool gewechselt = co_await std::move(wechsel);
    if (!self || gewechselt || istSchwarzbild(text))
        co_return;
    fehlerZeigen(text);
}

void FilmPlayerState::fehlerZeigen(std::optional<QString> text, std::optional<Stillstand> grund)
{
    m_fehler = std::move(text);
    m_stillstand = grund;
    m_buffering = false;
    // The user may leave at once: what was watched so far is kept.
    if (m_gestartet && m_dauer > milliseconds(0) && m_position > kMindestStelle)
        startDetached(sichern(m_position));
    emit geaendert();
}

void FilmPlayerState::fehlerLoeschen()
{
    m_fehler.reset();
    m_stillstand.reset();
}

QCoro::Task<bool> FilmPlayerState::adressWechsel()
{
    if (!m_gestartet || !m_aktuelleAdresse)
        co_return false;
    const int nr = m_oeffnung.nr();
    QPointer<FilmPlayerState> self(this);
    QCoro::Task<AdressPruefung::Ergebnis> pruefung =
        m_adressPruefung->belasten(*m_aktuelleAdresse, true, m_seite.aktiv().title());
    const AdressPruefung::Ergebnis ergebnis = co_await std::move(pruefung);
    // Another opening came meanwhile: the failure was the old stream's.
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return true;
    if (!ergebnis.ersatz)
        co_return false;
    startDetached(aufErsatz(*ergebnis.ersatz, rettungsStelle(m_position, m_oeffnungsStart)));
    co_return true;
}

QCoro::Task<> FilmPlayerState::aufErsatz(QString ersatz, Dauer stelle)
{
    QPointer<FilmPlayerState> self(this);
    const std::shared_ptr<PlayerController> player = m_controller;
    m_oeffnung.beginnen(); // late answers of the failed stream change nothing now
    const int nr = m_oeffnung.nr();
    try {
        co_await player->stop();
    } catch (const std::exception &) {
    }
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return;
    m_buffering = true;
    fehlerLoeschen();
    emit geaendert();
    co_await oeffne(ersatz, stelle);
    if (self && m_gestartet)
        startWaechterScharf();
}

void FilmPlayerState::startWaechterScharf()
{
    m_waechter.start(kStartWaechterMs, [this] {
        if (!m_gestartet || m_position >= milliseconds(2'000) || m_dauer > milliseconds(0) || m_fehler || m_stillstand)
            return;
        CrashLog::note(startWaechterZeile(m_seite.aktiv().title(), kStartWaechterMs / 1000, m_unterbau));
        startDetached(stillstandMelden());
    });
}

QCoro::Task<> FilmPlayerState::stillstandMelden()
{
    QPointer<FilmPlayerState> self(this);
    const int nr = m_oeffnung.nr();
    const std::shared_ptr<PlayerController> player = m_controller;
    QCoro::Task<bool> pruefung = bildZuSchwer(player);
    const bool zuSchwer = co_await std::move(pruefung);
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return;
    fehlerZeigen(std::nullopt, zuSchwer ? Stillstand::bildNichtAbspielbar : Stillstand::startStall);
}

bool FilmPlayerState::nearEnd() const
{
    if (m_dauer <= milliseconds(0))
        return false;
    return MediaProgress{.pos = m_position.count(), .dur = m_dauer.count()}.isFinished();
}

void FilmPlayerState::maybeSaveProgress()
{
    if (!m_gestartet || m_dauer <= milliseconds(0) || m_position < kMindestStelle)
        return;
    if (nearEnd()) {
        if (std::exchange(m_fertigGesichert, true))
            return;
        startDetached(sichern(m_dauer));
        return;
    }
    const Dauer abstand = m_position - m_zuletztGesichert;
    if (abstand < kSpeicherSchritt && abstand > -kSpeicherSchritt)
        return;
    m_zuletztGesichert = m_position;
    startDetached(sichern(m_position));
}

QCoro::Task<> FilmPlayerState::sichern(Dauer stelle)
{
    const VodItem &film = m_seite.film();
    QCoro::Task<> sicherung =
        m_umgebung.speichern(m_seite.aktiv().streamId(), stelle, m_dauer, film.title(), film.year());
    co_await std::move(sicherung);
}

QCoro::Task<> FilmPlayerState::onMovieEnd()
{
    QPointer<FilmPlayerState> self(this);
    if (!std::exchange(m_fertigGesichert, true)) {
        QCoro::Task<> sicherung = sichern(m_dauer);
        co_await std::move(sicherung);
        if (!self)
            co_return;
    }
    emit filmZuEnde();
}

QCoro::Task<> FilmPlayerState::stopPlayback()
{
    m_waechter.cancel();
    m_direktZiel.reset();
    maybeSaveProgress();
    m_oeffnung.beenden();
    QPointer<FilmPlayerState> self(this);
    try {
        co_await controller().stop();
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    m_gestartet = false;
    m_vollbild = false;
    m_playing = false;
    m_buffering = false;
    emit geaendert();
}

QCoro::Task<> FilmPlayerState::switchVariant(VodItem variante)
{
    if (variante.streamId() == m_seite.aktiv().streamId())
        co_return;
    if (m_gestartet)
        m_startZiel = m_position;
    m_direktZiel.reset();
    m_seite.waehleVariante(variante);
    if (!m_gestartet)
        co_return;
    QPointer<FilmPlayerState> self(this);
    m_tuner->started();
    co_await oeffne(variante.url(), m_startZiel);
    if (self && m_gestartet)
        startWaechterScharf();
}

QCoro::Task<> FilmPlayerState::unterbauWechseln()
{
    QPointer<FilmPlayerState> self(this);
    const Dauer stelle = rettungsStelle(m_position, m_oeffnungsStart);
    // The new page decides by its own 30-s rule; any point reached is kept for it.
    if (stelle > milliseconds(0)) {
        QCoro::Task<> sicherung = sichern(stelle);
        co_await std::move(sicherung);
    }
    if (self)
        emit neuStarten(m_seite.aktiv(), !m_unterbau);
}

void FilmPlayerState::setVollbild(bool an)
{
    if (std::exchange(m_vollbild, an) != an)
        emit geaendert();
}

} // namespace tolvek
