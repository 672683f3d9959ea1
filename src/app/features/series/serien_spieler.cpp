#include "features/series/serien_spieler.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/adress_probe.h"
#include "core/playback/adress_pruefung.h"
#include "core/playback/buffer_tuner.h"
#include "player/wiedergabe_hilfen.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "root/messenger.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

using std::chrono::milliseconds;

namespace {

QCoro::Task<> anhalten(std::shared_ptr<PlayerController> player)
{
    try {
        co_await player->stop();
    } catch (const std::exception &) {
    }
}

qint64 sekunden(milliseconds d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

} // namespace

SerienSpieler::SerienSpieler(SeriesItem series, XtreamConfig zugang, std::function<SeriesDetails()> details,
                             Scheduler &scheduler, SerienSpielerUmgebung umgebung, QObject *parent)
    : QObject(parent), m_series(std::move(series)), m_details(std::move(details)), m_scheduler(scheduler),
      m_umgebung(std::move(umgebung)), m_clock(m_umgebung.clock ? *m_umgebung.clock : Clock::system()),
      m_adressWahl(m_umgebung.adressWahl ? *m_umgebung.adressWahl : AdressWahl::instance()), m_waechter(scheduler, this)
{
    if (!m_umgebung.frageAdresse) {
        Scheduler *uhr = &m_scheduler;
        m_umgebung.frageAdresse = [zugang, uhr] { return frageAdresse(zugang, *uhr); };
    }
    m_adressPruefung = new AdressPruefung(m_adressWahl, m_umgebung.frageAdresse, m_clock, this);
}

SerienSpieler::~SerienSpieler()
{
    m_waechter.cancel();
    if (m_folge) {
        const QString stand =
            QStringLiteral("%1 bei %2s von %3s").arg(kennung()).arg(sekunden(m_position)).arg(sekunden(m_dauer));
        if (m_dauer > milliseconds(0) && m_position > kMindestStelle) {
            startDetached(ProfileManager::instance().saveEpisodeProgress(m_series.seriesId(), *m_folge, m_position,
                                                                         m_dauer, m_series.title(), m_series.year()));
            CrashLog::note(QStringLiteral("FORTSCHRITT gespeichert beim Verlassen: ") + stand);
        } else {
            CrashLog::note(QStringLiteral("FORTSCHRITT NICHT gespeichert: ") + stand +
                           QStringLiteral(" (unter der Schwelle von 30 s oder ohne Laufzeit)"));
        }
    }
    if (m_tuner)
        m_tuner->dispose();
    if (m_controller) {
        m_controller->disconnect(this);
        startDetached(controllerEntsorgen(m_controller));
    }
}

QString SerienSpieler::kennung() const
{
    return m_folge ? QStringLiteral("S%1E%2").arg(m_folge->season()).arg(m_folge->episodeNumber()) : QString();
}

PlayerController &SerienSpieler::spieler()
{
    if (!m_controller) {
        m_controller = m_umgebung.controller ? m_umgebung.controller() : PlayerController::fuerFilm();
        QPointer<PlayerController> player(m_controller.get());
        auto setter = [player](int seconds) { return pufferSetzen(player, seconds); };
        m_tuner = std::make_unique<BufferTuner>(setter, false, &m_clock, &m_scheduler);
    }
    return *m_controller;
}

QWidget *SerienSpieler::buildVideo()
{
    return m_controller ? m_controller->buildVideo(false) : nullptr;
}

void SerienSpieler::setVollbild(bool an)
{
    if (std::exchange(m_vollbild, an) != an)
        emit geaendert();
}

void SerienSpieler::seek(Dauer stelle)
{
    if (m_controller)
        startDetached(springen(m_controller, stelle));
}

QCoro::Task<bool> SerienSpieler::einrichten()
{
    QPointer<SerienSpieler> self(this);
    // Subscribed before `init`: a player without an engine says why on its error stream.
    PlayerController *c = &spieler();
    connect(c, &PlayerController::playingChanged, this, &SerienSpieler::onPlaying);
    connect(c, &PlayerController::bufferingChanged, this, &SerienSpieler::onBuffering);
    connect(c, &PlayerController::error, this, [this](const QString &text) { startDetached(onError(text)); });
    connect(c, &PlayerController::durationChanged, this, &SerienSpieler::onDuration);
    connect(c, &PlayerController::positionChanged, this, &SerienSpieler::onPosition);
    connect(c, &PlayerController::completed, this, [this](bool fertig) {
        if (fertig && m_folge)
            startDetached(finishEpisode());
    });
    try {
        co_await c->init();
        if (!self)
            co_return false;
        co_await c->setVolume(AppSettings::instance().playerVolume);
    } catch (const std::exception &e) {
        if (self && !m_fehler)
            m_fehler = maskiereZugangsdaten(QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return !self.isNull();
}

QCoro::Task<> SerienSpieler::spielen(Episode folge)
{
    QPointer<SerienSpieler> self(this);
    const ProfileManager &profile = ProfileManager::instance();
    std::optional<Dauer> gemerkt;
    if (const std::optional<MediaProgress> stand = profile.episodeProgressFor(folge.id()))
        gemerkt = stand->position();
    else if (const std::optional<SeriesResume> eintrag =
                 profile.seriesResumeFor(m_series.seriesId(), m_series.title(), m_series.year());
             eintrag && eintrag->season == folge.season() && eintrag->episodeNum == folge.episodeNumber())
        gemerkt = eintrag->position();
    const std::optional<Dauer> startAt = gemerkt && *gemerkt > kMindestStelle ? gemerkt : std::nullopt;
    QString zeile =
        QStringLiteral("FORTSCHRITT gelesen: S%1E%2 \u2192 ").arg(folge.season()).arg(folge.episodeNumber());
    if (!gemerkt)
        zeile += QStringLiteral("nichts gemerkt");
    else
        zeile += QStringLiteral("%1s").arg(sekunden(*gemerkt)) +
                 (startAt ? QString() : QStringLiteral(" (unter 30 s, Start von vorn)"));
    CrashLog::note(zeile);

    m_startZiel = startAt;
    m_direktZiel.reset();
    m_zuletztGesichert = milliseconds(0);
    m_abgeschlossen = m_weiter = m_abgelehnt = m_angeboten = false;
    m_position = m_dauer = milliseconds(0);
    m_folge = folge;
    m_fehler.reset();
    m_vollbild = true;
    emit gestartet();
    emit geaendert();
    if (m_tuner)
        m_tuner->started();
    QCoro::Task<> oeffnen = oeffne(folge.url(), startAt);
    co_await std::move(oeffnen);
    if (self && m_folge)
        startWaechterScharf();
}

QCoro::Task<> SerienSpieler::oeffne(QString adresse, std::optional<Dauer> startAt)
{
    QPointer<SerienSpieler> self(this);
    m_oeffnung.beginnen();
    const int nr = m_oeffnung.nr();
    m_adresse = m_adressWahl.aufAktuell(adresse);
    m_stromLief = false;
    m_oeffnungsStart = startAt;
    std::optional<QString> fehler;
    try {
        co_await spieler().open(*m_adresse, {}, true, startAt);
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

void SerienSpieler::onDuration(Dauer dauer)
{
    m_dauer = dauer;
    if (dauer <= milliseconds(0))
        return;
    m_stromLief = true;
    m_adressWahl.stromLaeuft(m_adresse.value_or(QString()));
    if (!m_startZiel)
        return;
    const Dauer ziel = *std::exchange(m_startZiel, std::nullopt);
    if (ziel < dauer)
        m_direktZiel = ziel;
    else if (m_controller)
        startDetached(springen(m_controller, milliseconds(0))); // remembered at or past the end: from the start
}

void SerienSpieler::onPosition(Dauer position)
{
    m_position = position;
    // Some streams ignore the start position: the first report tells.
    if (const std::optional<Dauer> ziel = direktstartVerfehlt(std::exchange(m_direktZiel, std::nullopt), position);
        ziel && m_controller)
        startDetached(springen(m_controller, *ziel));
    maybeSaveProgress();
    if (!m_folge)
        return;
    const bool zeigen = zeigeNaechsteFolge();
    if (zeigen != m_angeboten) {
        m_angeboten = zeigen;
        emit geaendert();
        if (zeigen)
            emit naechsteFolgeErschienen();
        return;
    }
    const qint64 jetzt = m_clock.monotonicMs();
    if (m_leisteSichtbar && jetzt - m_letzteAnzeigeMs > kAnzeigeAbstandMs) {
        m_letzteAnzeigeMs = jetzt;
        emit geaendert();
    }
}

void SerienSpieler::onPlaying(bool playing)
{
    m_playing = playing;
    if (playing) {
        m_fehler.reset();
        if (!std::exchange(m_erstesSpielen, true))
            emit erstesSpielen();
    }
    emit geaendert();
}

void SerienSpieler::onBuffering(bool buffering)
{
    if (buffering && m_tuner)
        m_tuner->stalled();
    m_buffering = buffering;
    emit geaendert();
}

QCoro::Task<> SerienSpieler::onError(QString text)
{
    QPointer<SerienSpieler> self(this);
    QCoro::Task<bool> wechsel = adressWechsel();
    const bool gewechselt = co_await std::move(wechsel);
    if (!self || gewechselt || istSchwarzbild(text))
        co_return;
    fehlerZeigen(text);
}

void SerienSpieler::fehlerZeigen(const QString &text)
{
    m_fehler = text;
    m_buffering = false;
    // The user may leave at once: what was watched so far is kept.
    if (m_folge && m_dauer > milliseconds(0) && m_position > kMindestStelle)
        startDetached(ProfileManager::instance().saveEpisodeProgress(m_series.seriesId(), *m_folge, m_position, m_dauer,
                                                                     m_series.title(), m_series.year()));
    emit geaendert();
}

QCoro::Task<bool> SerienSpieler::adressWechsel()
{
    if (!m_folge || !m_adresse)
        co_return false;
    const int nr = m_oeffnung.nr();
    QPointer<SerienSpieler> self(this);
    QCoro::Task<AdressPruefung::Ergebnis> pruefung = m_adressPruefung->belasten(*m_adresse, true, m_folge->title());
    const AdressPruefung::Ergebnis ergebnis = co_await std::move(pruefung);
    // Another opening came meanwhile: the failure was the old stream's.
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return true;
    if (!ergebnis.ersatz)
        co_return false;
    startDetached(aufErsatz(*ergebnis.ersatz, wechselStelle(m_stromLief, m_position, m_oeffnungsStart)));
    co_return true;
}

QCoro::Task<> SerienSpieler::aufErsatz(QString ersatz, Dauer stelle)
{
    QPointer<SerienSpieler> self(this);
    const std::shared_ptr<PlayerController> player = m_controller;
    m_oeffnung.beginnen(); // late answers of the failed stream change nothing now
    const int nr = m_oeffnung.nr();
    QCoro::Task<> halt = anhalten(player);
    co_await std::move(halt);
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return;
    m_buffering = true;
    m_fehler.reset();
    emit geaendert();
    QCoro::Task<> oeffnen = oeffne(ersatz, stelle);
    co_await std::move(oeffnen);
    if (self && m_folge)
        startWaechterScharf();
}

void SerienSpieler::startWaechterScharf()
{
    m_waechter.start(kStartWaechterMs, [this] {
        if (!m_folge || m_position >= milliseconds(2'000) || m_dauer > milliseconds(0) || m_fehler)
            return;
        CrashLog::note(startWaechterZeile(m_folge->title(), kStartWaechterMs / 1000, true));
        startDetached(stillstandMelden());
    });
}

QCoro::Task<> SerienSpieler::stillstandMelden()
{
    QPointer<SerienSpieler> self(this);
    const int nr = m_oeffnung.nr();
    const std::shared_ptr<PlayerController> player = m_controller;
    QCoro::Task<bool> pruefung = bildZuSchwer(player);
    const bool zuSchwer = co_await std::move(pruefung);
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return;
    const L t = AppTexte::texte();
    fehlerZeigen(zuSchwer ? t.pdBildNichtAbspielbar() : t.pdStartStall());
}

bool SerienSpieler::nearEnd() const
{
    if (m_dauer <= milliseconds(0))
        return false;
    return double(m_position.count()) / double(m_dauer.count()) >= kNaheAnteil || m_dauer - m_position <= kNaheRest;
}

std::optional<Episode> SerienSpieler::naechsteFolge() const
{
    if (!m_folge)
        return std::nullopt;
    const SeriesDetails details = m_details();
    std::optional<Episode> naechste;
    for (const Episode &e : details.episodes.value(m_folge->season()))
        if (e.episodeNumber() > m_folge->episodeNumber() &&
            (!naechste || e.episodeNumber() < naechste->episodeNumber()))
            naechste = e;
    if (naechste)
        return naechste;
    for (auto staffel = details.episodes.upperBound(m_folge->season()); staffel != details.episodes.cend(); ++staffel) {
        for (const Episode &e : staffel.value())
            if (!naechste || e.episodeNumber() < naechste->episodeNumber())
                naechste = e;
        if (naechste)
            return naechste;
    }
    return std::nullopt;
}

bool SerienSpieler::zeigeNaechsteFolge() const
{
    return !AppSettings::instance().naechsteFolgeAus && !m_abgelehnt && m_folge && m_dauer > milliseconds(0) &&
           nearEnd() && naechsteFolge().has_value();
}

void SerienSpieler::bingeAbbrechen()
{
    m_abgelehnt = true;
    m_angeboten = false;
    emit geaendert();
}

void SerienSpieler::maybeSaveProgress(bool amEndeWeiter)
{
    if (!m_folge || m_dauer <= milliseconds(0) || m_position < kMindestStelle || m_abgeschlossen)
        return;
    if (m_dauer - m_position > kEndeRest || m_playing || !amEndeWeiter) {
        const Dauer abstand = m_position - m_zuletztGesichert;
        if (abstand < kSpeicherSchritt && abstand > -kSpeicherSchritt)
            return;
        m_zuletztGesichert = m_position;
        startDetached(ProfileManager::instance().saveEpisodeProgress(m_series.seriesId(), *m_folge, m_position, m_dauer,
                                                                     m_series.title(), m_series.year()));
        return;
    }
    startDetached(finishEpisode());
}

QCoro::Task<> SerienSpieler::finishEpisode()
{
    QPointer<SerienSpieler> self(this);
    if (!m_folge)
        co_return;
    const Episode folge = *m_folge;
    const std::optional<Episode> naechste = naechsteFolge();
    if (!std::exchange(m_abgeschlossen, true)) {
        const Dauer dauer =
            m_dauer > milliseconds(0) ? m_dauer : std::chrono::seconds(folge.durationSecs().value_or(0));
        QCoro::Task<> merken = ProfileManager::instance().completeEpisode(m_series.seriesId(), folge, dauer, naechste,
                                                                          m_series.title(), m_series.year());
        co_await std::move(merken);
        if (!self || !m_folge || m_folge->id() != folge.id())
            co_return;
    }
    if (std::exchange(m_weiter, true))
        co_return;
    if (!naechste) {
        Messenger::instance().zeigen(AppTexte::texte().vsLastEpisodeDone());
        QCoro::Task<> stop = stopPlayback();
        co_await std::move(stop);
        co_return;
    }
    QCoro::Task<> weiter = spielen(*naechste);
    co_await std::move(weiter);
}

QCoro::Task<> SerienSpieler::stopPlayback()
{
    QPointer<SerienSpieler> self(this);
    m_waechter.cancel();
    m_direktZiel.reset();
    // A stop keeps the position; it never moves on to the next episode.
    maybeSaveProgress(false);
    const qint64 folgenId = m_folge ? m_folge->id() : 0;
    m_oeffnung.beenden();
    if (m_controller) {
        QCoro::Task<> halt = anhalten(m_controller);
        co_await std::move(halt);
        if (!self)
            co_return;
    }
    m_folge.reset();
    m_vollbild = false;
    m_playing = m_buffering = m_angeboten = false;
    emit geaendert();
    emit gestoppt(folgenId);
}

} // namespace tolvek
