// The live player's verdicts on a stream that does not deliver or fails, and what follows them: retries, a reconnect,
// the move to another server or to another variant.
#include "features/live/live_player_screen_state.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/adress_pruefung.h"
#include "core/playback/buffer_tuner.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/live_stufen.h"
#include "features/live/picture_motion.h"
#include "features/live/standstill_watch.h"
#include "features/shared/load_error.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "player/player_texte.h"

namespace tolvek {

bool LivePlayerScreenState::quelleFehlt() const
{
    return m_errorText && istQuellenAusfall(*m_errorText);
}

bool LivePlayerScreenState::adresseKannNochWechseln() const
{
    return m_neuversuch.adresseKannNochWechseln(jetztMs(), adressWahl().hatErsatz());
}

void LivePlayerScreenState::bildUhrStellen(qint64 ms)
{
    oeffnung().uhrStellen();
    m_wache->setOn(false);
    m_bildUhr->stellen(ms);
    emit geaendert(); // the ring of the opening shows
}

void LivePlayerScreenState::armWatchdog()
{
    m_bildUhr->vonVorn();
    const QString modus = AppSettings::instance().bufferAuto ? QStringLiteral(", gelernt") : QStringLiteral(", fest");
    CrashLog::note(
        QStringLiteral("ZAPPEN → %1 (Vorrat %2s%3)").arg(channel().name()).arg(startBufferSecs()).arg(modus));
    bildUhrStellen(kErsteFristMs);
}

QCoro::Task<bool> LivePlayerScreenState::adresseBelasten(bool istFehler)
{
    const int nr = oeffnung().nr();
    QPointer<LivePlayerScreenState> self(this);
    const AdressPruefung::Ergebnis ergebnis =
        co_await adressPruefung().belasten(aktuelleAdresse().value_or(QString()), istFehler, channel().name());
    // A newer opening has its own checks.
    if (!self || !oeffnung().istAktuell(nr))
        co_return false;
    if (ergebnis.belastet)
        m_neuversuch.belastet(jetztMs());
    if (!ergebnis.ersatz)
        co_return false;
    // The caller treats the stream as moved at once; the reopening runs on its own.
    neueOeffnung();
    m_neuversuch.entlastet();
    startDetached(aufErsatzOeffnen(*ergebnis.ersatz));
    co_return true;
}

QCoro::Task<> LivePlayerScreenState::aufErsatzOeffnen(QString ersatz)
{
    const int nr = oeffnung().nr();
    QPointer<LivePlayerScreenState> self(this);
    try {
        co_await controller().stop();
    } catch (...) {
        // A player that cannot stop is opened anew all the same.
    }
    if (!self || !oeffnung().istAktuell(nr))
        co_return;
    m_wiederOeffnen = true;
    m_errorText.reset();
    emit geaendert();
    bildUhrStellen(kErsteFristMs);
    halter().tuner().started();
    co_await oeffne(ersatz);
}

QCoro::Task<> LivePlayerScreenState::keinBild()
{
    if (m_bildUhr->bildGesehen() || !oeffnung().aktiv())
        co_return;
    const QString name = channel().name();
    if (m_umgebung.imHintergrund()) {
        // Not a verdict on the stream: the return to the foreground opens it afresh.
        CrashLog::note(QStringLiteral("KEIN BILD — App im Hintergrund, keine Wertung: ") + name);
        co_return;
    }
    CrashLog::note(QStringLiteral("KEIN BILD nach %1s — %2").arg(m_bildUhr->seit(), name));

    const Oeffnung::Marke marke = oeffnung().marke();
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(false);
    if (!self || m_bildUhr->bildGesehen() || !oeffnung().istAktuell(marke) || verschoben)
        co_return;

    if (!m_zeit.archivStart() && !automatikAus() && automatikVarianten().size() >= 2) {
        co_await failover(true);
        co_return;
    }
    co_await neuVersuchen();
}

QCoro::Task<> LivePlayerScreenState::neuVersuchen()
{
    const QString name = channel().name();
    // Given up only once the address choice had its time to move away from a server that fails.
    // A stream that dropped is tried until the provider is back or the user leaves.
    const LiveBildUhr::Schritt schritt =
        m_bildUhr->nachKeinemBild(m_zeit.archivStart().has_value(), m_abgerissen || adresseKannNochWechseln());
    const int retries = m_bildUhr->retries();
    switch (schritt.art) {
    case LiveBildUhr::Schritt::aufgeben:
        CrashLog::note(QStringLiteral("KEIN BILD — aufgegeben nach %1 Neuversuchen: %2").arg(retries).arg(name));
        m_wiederOeffnen = false;
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    case LiveBildUhr::Schritt::zurueckLive:
        CrashLog::note(
            QStringLiteral("KEIN BILD im Archiv — zurueck auf Live nach %1 Neuversuch: %2").arg(retries).arg(name));
        co_await failover(true);
        co_return;
    case LiveBildUhr::Schritt::warten:
        break;
    }
    m_bildUhr->neuerVersuch();
    CrashLog::note(QStringLiteral("KEIN BILD — Neuversuch %1, wartet %2s: %3")
                       .arg(m_bildUhr->retries())
                       .arg(schritt.fristMs / 1000)
                       .arg(name));
    bildUhrStellen(schritt.fristMs);
    halter().tuner().started();
    const QString address = m_zeit.archivStart() ? aktuelleAdresse().value_or(channel().url()) : channel().url();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::reconnect()
{
    if (!oeffnung().aktiv())
        co_return;
    const int nr = oeffnung().nr();
    QPointer<LivePlayerScreenState> self(this);
    const qint64 warten = m_neuversuch.reconnectWarten(jetztMs());
    if (warten > 0) {
        const SchedulerPause pause{scheduler(), warten};
        co_await pause;
        if (!self || !oeffnung().istAktuell(nr))
            co_return;
    }
    m_neuversuch.reconnectBeginnt(jetztMs());
    m_wiederOeffnen = true;
    emit geaendert();
    // The reopened stream is judged like a new one: without a picture the failover's rules take it on.
    m_bildUhr->vonVorn();
    bildUhrStellen(kErsteFristMs);
    halter().tuner().started();
    const QString address = channel().url();
    co_await oeffne(address);
}

void LivePlayerScreenState::abriss(const QString &grund)
{
    if (!oeffnung().aktiv())
        return;
    CrashLog::note(QStringLiteral("ABRISS %1 — %2: neuer Versuch").arg(grund, channel().name()));
    m_abgerissen = true;
    m_wache->setOn(false);
    startDetached(reconnect());
}

QCoro::Task<> LivePlayerScreenState::failover(bool ausUrteil)
{
    // A no-picture verdict and an engine error of the same opening make one fallback.
    if (!m_neuversuch.fallbackErlaubt(jetztMs()))
        co_return;
    if (m_zeit.archivStart()) {
        co_await goLive();
        co_return;
    }
    if (automatikAus()) {
        CrashLog::note(QStringLiteral("AUTOMATIK [aus — kein Wechsel] %1: neuer Versuch auf derselben Stufe")
                           .arg(channel().name()));
        co_await nichtsMehr();
        co_return;
    }
    const LiveVariants::Ausweichen naechste = m_varianten.ausweichen();
    if (naechste.art == LiveVariants::Ausweichen::keinWechsel) {
        co_await nichtsMehr();
        co_return;
    }
    if (naechste.art == LiveVariants::Ausweichen::erschoepft) {
        if ((ausUrteil && adresseKannNochWechseln()) || m_abgerissen) {
            co_await neuVersuchen();
            co_return;
        }
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    }
    const LiveChannel variante = *naechste.variante;
    CrashLog::note(
        QStringLiteral("AUTOMATIK [Ausweichen — kein Bild nach 5 s] %1 → %2").arg(channel().name(), variante.name()));
    m_errorText.reset();
    co_await openVariant(variante);
}

QCoro::Task<> LivePlayerScreenState::nichtsMehr()
{
    // A running clock's verdict decides; otherwise the stream is retried as without a picture, each verdict
    // charging its server, until the address choice moves it or the waits run out.
    if (m_bildUhr->laeuft())
        co_return;
    co_await neuVersuchen();
}

void LivePlayerScreenState::onLiefert()
{
    // Between a zap and its tune the stream is the old channel's.
    if (!oeffnung().aktiv())
        return;
    if (m_wiederOeffnen || m_abgerissen) { // the reopened stream delivers, whether or not the engine buffered
        m_wiederOeffnen = false;
        m_abgerissen = false;
        emit geaendert();
    }
    if (m_bildUhr->bildGesehen())
        return;
    if (m_bildUhr->hatStart())
        CrashLog::note(QStringLiteral("ERSTES BILD nach %1s — %2").arg(m_bildUhr->seit(), channel().name()));
    m_bildUhr->bildDa();
    // A first frame (or the sound) is no moving picture: the ring stays until frames follow one another.
    m_bewegung->restart();
    m_wache->setOn(!m_zeit.pausiert() && !m_zeit.archivStart());
    m_varianten.bildDa();
    m_stufen->ruheStellen();
    m_errorText.reset();
    emit geaendert(); // the ring of the opening goes
}

void LivePlayerScreenState::onError(const QString &text)
{
    startDetached(spielerFehler(text));
}

void LivePlayerScreenState::onPosition(Dauer)
{
    m_wache->moved();
}

void LivePlayerScreenState::onFramePosition(Dauer position)
{
    m_bewegung->frame(position.count());
}

void LivePlayerScreenState::onCompleted(bool fertig)
{
    if (!fertig)
        return;
    // The end of a programme from the archive is no loss of the live stream.
    if (m_zeit.archivStart())
        startDetached(reconnect());
    else
        abriss(QStringLiteral("Ende des Stroms"));
}

QCoro::Task<> LivePlayerScreenState::spielerFehler(QString text)
{
    if (!oeffnung().aktiv()) {
        // Before the first opening only the player itself fails: it has no engine. Between a zap and its tune
        // the error is the old channel's.
        if (!m_bereit) {
            m_errorText = text;
            emit geaendert();
        }
        co_return;
    }
    const Oeffnung::Marke marke = oeffnung().marke();
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(true);
    if (!self || !oeffnung().istAktuell(marke) || verschoben)
        co_return;
    m_wiederOeffnen = false;
    if (!istSchwarzbild(text)) {
        // The engine's own line is for the log; the user reads what kind of failure it was. While a dropped stream
        // is reopened its line says what goes on; the engine's errors are its symptoms.
        CrashLog::note(QStringLiteral("PLAYER FEHLER — %1: %2").arg(channel().name(), text));
        if (!m_abgerissen)
            m_errorText = spielerFehlerText(AppTexte::texte(), text);
    }
    emit geaendert();
    co_await failover(false);
}

} // namespace tolvek
