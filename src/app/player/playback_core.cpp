#include "player/playback_core.h"

#include "core/config/app_texte.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/adress_probe.h"
#include "core/playback/adress_pruefung.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/eine_wiedergabe.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "player/player_controller.h"
#include "player/wiedergabe_hilfen.h"

#include <QPointer>

namespace tolvek {

using std::chrono::milliseconds;

namespace {

/// A first position this far before the start position means the engine ignored it.
constexpr milliseconds kDirektstartToleranz{10'000};

qint64 ganzeSekunden(milliseconds d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

/// The direct-start check of the first position report after an open at `ziel`: the position to seek to when the
/// engine ignored the start position, else none.
std::optional<milliseconds> direktstartVerfehlt(std::optional<milliseconds> ziel, milliseconds position)
{
    if (!ziel || position >= *ziel - kDirektstartToleranz)
        return std::nullopt;
    CrashLog::note(QStringLiteral("Direktstart ignoriert \u2014 springe nach dem Laden von %1s an %2s")
                       .arg(ganzeSekunden(position))
                       .arg(ganzeSekunden(*ziel)));
    return ziel;
}

/// The start watchdog's line for `titel`, which shows nothing after `sekunden`.
QString startWaechterZeile(const QString &titel, int sekunden, bool exohalf)
{
    return QStringLiteral("START-WAECHTER: \"%1\" steht nach %2s bei null (exohalf=%3) \u2014 Rettung")
        .arg(titel)
        .arg(sekunden)
        .arg(exohalf ? QStringLiteral("true") : QStringLiteral("false"));
}

/// Whether a start that shows nothing has a picture too heavy for this device's decoders.
QCoro::Task<bool> bildZuSchwer(std::shared_ptr<PlayerController> player)
{
    QCoro::Task<QList<CodecEintrag>> laden = CodecInventar::instance().laden();
    const QList<CodecEintrag> dekoder = co_await std::move(laden);
    try {
        auto hardware = [dekoder](const QString &mime, bool zehnBit) {
            return CodecInventar::kannHardwareIn(dekoder, mime, zehnBit);
        };
        QCoro::Task<bool> frage = bildFormatUeberfordert(*player, hardware);
        co_return co_await std::move(frage);
    } catch (const std::exception &) {
        co_return false;
    }
}

/// The page's own question whether the provider's server answers, else the account request of `zugang`.
AdressPruefung::Frage frageOderKonto(AdressPruefung::Frage eigene, const XtreamConfig &zugang, Scheduler &scheduler)
{
    if (eigene)
        return eigene;
    Scheduler *uhr = &scheduler;
    return [zugang, uhr] { return frageAdresse(zugang, *uhr); };
}

} // namespace

PlaybackCore::PlaybackCore(const XtreamConfig &zugang, bool exohalf, Scheduler &scheduler, PlaybackUmgebung umgebung,
                           QObject *parent)
    : WiedergabeBasis(umgebung.controller ? std::move(umgebung.controller)
                                          : PlayerHalter::Machen(&PlayerController::fuerFilm),
                      false, umgebung.clock ? *umgebung.clock : Clock::system(), scheduler,
                      umgebung.adressWahl ? *umgebung.adressWahl : AdressWahl::instance(),
                      frageOderKonto(std::move(umgebung.frageAdresse), zugang, scheduler), parent),
      m_exohalf(exohalf), m_waechter(scheduler, this), m_nachzug(scheduler, this)
{
    EineWiedergabe::anmelden(
        this, [this] { pausierenFuerAndere(); },
        [this] {
            if (laeuft() && stelleLohnt())
                stelleSichern(m_position);
        });
}

PlaybackCore::~PlaybackCore()
{
    EineWiedergabe::abmelden(this);
    m_waechter.cancel();
}

PlayerController &PlaybackCore::playerMachen()
{
    PlayerController &player = halter().player();
    halter().tuner(); // made with the engine, so that its start buffer is the one the settings had then
    return player;
}

void PlaybackCore::setVollbild(bool an)
{
    if (std::exchange(m_vollbild, an) != an)
        emit geaendert();
}

void PlaybackCore::seek(Dauer stelle)
{
    if (const std::shared_ptr<PlayerController> &player = halter().vorhanden())
        startDetached(springen(player, stelle));
}

void PlaybackCore::pausierenFuerAndere()
{
    if (!laeuft() || !halter().vorhanden())
        return;
    if (stelleLohnt())
        stelleSichern(m_position);
    startDetached(pausieren(halter().vorhanden()));
}

QCoro::Task<bool> PlaybackCore::playerEinrichten()
{
    QPointer<PlaybackCore> self(this);
    // Subscribed before `init`: a player without an engine says why on its error stream.
    playerMachen();
    abonnieren();
    QCoro::Task<Einrichtung> einrichtung = einrichten();
    const Einrichtung ergebnis = co_await std::move(einrichtung);
    if (self && ergebnis.fehler && !m_fehler)
        m_fehler = ergebnis.fehler;
    co_return self &&ergebnis.bereit;
}

void PlaybackCore::startVorbereiten(std::optional<Dauer> startAt)
{
    m_startZiel = startAt;
    m_oeffnungsStart = startAt;
    m_direktZiel.reset();
    m_zuletztGesichert = milliseconds(0);
    m_position = m_dauer = milliseconds(0);
    fehlerLoeschen();
    m_vollbild = true;
    // One film at a time: what plays in the pages below this one pauses.
    EineWiedergabe::beginnt(this);
}

QCoro::Task<> PlaybackCore::startOeffnen(QString adresse, std::optional<Dauer> startAt)
{
    QPointer<PlaybackCore> self(this);
    if (BufferTuner *tuner = halter().tunerVorhanden())
        tuner->started();
    QCoro::Task<> oeffnen = oeffne(std::move(adresse), startAt);
    co_await std::move(oeffnen);
    if (self && laeuft())
        startWaechterScharf();
}

QCoro::Task<> PlaybackCore::umOeffnen(QString adresse, Dauer startAt)
{
    m_startZiel = startAt;
    m_direktZiel.reset();
    QCoro::Task<> oeffnen = startOeffnen(std::move(adresse), startAt);
    co_await std::move(oeffnen);
}

QCoro::Task<> PlaybackCore::oeffne(QString adresse, std::optional<Dauer> startAt)
{
    QPointer<PlaybackCore> self(this);
    oeffnung().beginnen();
    const int nr = oeffnung().nr();
    m_stromLief = false;
    m_angehalten = m_waechterRuht = false;
    m_oeffnungsStart = startAt;
    playerMachen();
    QCoro::Task<Oeffnungsausgang> oeffnen = adresseOeffnen(std::move(adresse), true, startAt);
    const Oeffnungsausgang ausgang = co_await std::move(oeffnen);
    if (!self || !ausgang.fehler || !oeffnung().istAktuell(nr))
        co_return;
    // An address the player refuses stays refused: the reason at once, and no watchdog after it.
    m_waechter.cancel();
    fehlerZeigen(ausgang.fehler);
}

QCoro::Task<> PlaybackCore::anhalten()
{
    QPointer<PlaybackCore> self(this);
    m_waechter.cancel();
    m_waechterRuht = false;
    m_direktZiel.reset();
    oeffnung().beenden();
    if (halter().vorhanden()) {
        const std::shared_ptr<PlayerController> player = halter().vorhanden();
        try {
            co_await player->stop();
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
    }
    m_vollbild = m_playing = m_buffering = false;
}

bool PlaybackCore::speicherSchrittErreicht()
{
    const Dauer abstand = m_position - m_zuletztGesichert;
    if (abstand < kSpeicherSchritt && abstand > -kSpeicherSchritt)
        return false;
    m_zuletztGesichert = m_position;
    return true;
}

bool PlaybackCore::stelleLohnt() const
{
    return m_dauer > milliseconds(0) && m_position > kMindestStelle;
}

void PlaybackCore::onDuration(Dauer dauer)
{
    m_dauer = dauer;
    if (dauer <= milliseconds(0))
        return;
    m_stromLief = true;
    adressWahl().stromLaeuft(aktuelleAdresse().value_or(QString()));
    if (!m_startZiel)
        return;
    const Dauer ziel = *std::exchange(m_startZiel, std::nullopt);
    if (ziel < dauer)
        m_direktZiel = ziel;
    else if (halter().vorhanden())
        startDetached(springen(halter().vorhanden(), milliseconds(0))); // remembered at or past the end: from the start
}

void PlaybackCore::onPosition(Dauer position)
{
    m_position = position;
    // Some streams ignore the start position: the first report tells.
    if (const std::optional<Dauer> ziel = direktstartVerfehlt(std::exchange(m_direktZiel, std::nullopt), position);
        ziel && halter().vorhanden())
        startDetached(springen(halter().vorhanden(), *ziel));
    if (nachPosition() || !m_leisteSichtbar)
        return;
    const qint64 seit = clock().monotonicMs() - m_letzteAnzeigeMs;
    if (seit > kAnzeigeAbstandMs) {
        positionAnzeigen();
        return;
    }
    // A paused stream sends no later report that would show this one.
    if (!m_nachzug.isActive())
        m_nachzug.start(kAnzeigeAbstandMs - seit + 1, [this] { positionAnzeigen(); });
}

void PlaybackCore::positionAnzeigen()
{
    m_nachzug.cancel();
    m_letzteAnzeigeMs = clock().monotonicMs();
    emit geaendert();
}

void PlaybackCore::onPlaying(bool playing)
{
    const bool pausiert = !playing && m_playing;
    m_angehalten = !playing && (m_playing || m_angehalten);
    m_playing = playing;
    // The time paused does not count towards the start's 15 s: they begin anew when it plays again.
    if (pausiert && m_waechter.isActive()) {
        m_waechter.cancel();
        m_waechterRuht = laeuft();
    }
    if (playing) {
        fehlerLoeschen();
        if (std::exchange(m_waechterRuht, false) && laeuft())
            startWaechterScharf();
        spielBegonnen();
    }
    emit geaendert();
}

void PlaybackCore::onBuffering(bool buffering)
{
    if (BufferTuner *tuner = buffering ? halter().tunerVorhanden() : nullptr)
        tuner->stalled();
    m_buffering = buffering;
    emit geaendert();
}

void PlaybackCore::onError(const QString &text)
{
    startDetached(fehlerBehandeln(text));
}

void PlaybackCore::onCompleted(bool fertig)
{
    if (fertig && laeuft())
        zuEnde();
}

QCoro::Task<> PlaybackCore::fehlerBehandeln(QString text)
{
    QPointer<PlaybackCore> self(this);
    QCoro::Task<bool> wechsel = adressWechsel();
    const bool gewechselt = co_await std::move(wechsel);
    if (!self || gewechselt || istSchwarzbild(text))
        co_return;
    fehlerZeigen(text);
}

void PlaybackCore::abgebrochen()
{
    if (laeuft())
        startDetached(fehlerBehandeln(AppTexte::texte().liveErrorNoConnection()));
}

void PlaybackCore::fehlerZeigen(std::optional<QString> text, std::optional<Stillstand> grund)
{
    m_fehler = std::move(text);
    m_stillstand = grund;
    m_buffering = false;
    // The user may leave at once: what was watched so far is kept.
    if (laeuft() && stelleLohnt())
        stelleSichern(m_position);
    emit geaendert();
}

void PlaybackCore::fehlerLoeschen()
{
    m_fehler.reset();
    m_stillstand.reset();
}

QCoro::Task<bool> PlaybackCore::adressWechsel()
{
    if (!laeuft() || !aktuelleAdresse())
        co_return false;
    const int nr = oeffnung().nr();
    QPointer<PlaybackCore> self(this);
    QCoro::Task<AdressPruefung::Ergebnis> pruefung = adressPruefung().belasten(*aktuelleAdresse(), true, titel());
    const AdressPruefung::Ergebnis ergebnis = co_await std::move(pruefung);
    // Another opening came meanwhile: the failure was the old stream's.
    if (!self || !oeffnung().istAktuell(nr))
        co_return true;
    if (!ergebnis.ersatz)
        co_return false;
    startDetached(aufErsatz(*ergebnis.ersatz, ersatzStelle()));
    co_return true;
}

QCoro::Task<> PlaybackCore::aufErsatz(QString ersatz, Dauer stelle)
{
    QPointer<PlaybackCore> self(this);
    const std::shared_ptr<PlayerController> player = halter().vorhanden();
    oeffnung().beginnen(); // late answers of the failed stream change nothing now
    const int nr = oeffnung().nr();
    try {
        co_await player->stop();
    } catch (const std::exception &) {
    }
    if (!self || !oeffnung().istAktuell(nr))
        co_return;
    m_buffering = true;
    fehlerLoeschen();
    emit geaendert();
    QCoro::Task<> oeffnen = oeffne(std::move(ersatz), stelle);
    co_await std::move(oeffnen);
    if (self && laeuft())
        startWaechterScharf();
}

void PlaybackCore::startWaechterScharf()
{
    m_waechterRuht = false;
    m_waechter.start(kStartWaechterMs, [this] {
        if (waechterRuhtBeiPause() || !stehtStill())
            return;
        CrashLog::note(startWaechterZeile(titel(), kStartWaechterMs / 1000, m_exohalf));
        startDetached(stillstandMelden());
    });
}

bool PlaybackCore::waechterRuhtBeiPause()
{
    m_waechterRuht = m_angehalten && laeuft();
    return m_waechterRuht;
}

bool PlaybackCore::stehtStill() const
{
    return laeuft() && m_position < milliseconds(2'000) && m_dauer <= milliseconds(0) && !m_fehler && !m_stillstand;
}

QCoro::Task<> PlaybackCore::stillstandMelden()
{
    QPointer<PlaybackCore> self(this);
    const int nr = oeffnung().nr();
    const std::shared_ptr<PlayerController> player = halter().vorhanden();
    QCoro::Task<bool> pruefung = bildZuSchwer(player);
    const bool zuSchwer = co_await std::move(pruefung);
    // The stream may have come, or been paused, while the decoders were asked.
    if (!self || !oeffnung().istAktuell(nr) || waechterRuhtBeiPause() || !stehtStill())
        co_return;
    fehlerZeigen(std::nullopt, zuSchwer ? Stillstand::bildNichtAbspielbar : Stillstand::startStall);
}

} // namespace tolvek
