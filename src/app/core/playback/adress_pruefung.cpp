#include "core/playback/adress_pruefung.h"

#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/xtream/adress_wahl.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <memory>

namespace tolvek {

namespace {

// Runs one probe into its promise; a probe that fails in an unforeseen way met a server that answered.
QCoro::Task<> probeLaufen(AdressPruefung::Frage frage, std::shared_ptr<QPromise<std::optional<bool>>> ergebnis)
{
    std::optional<bool> antwort = true;
    try {
        antwort = co_await frage();
    } catch (...) {
    }
    ergebnis->addResult(antwort);
    ergebnis->finish();
}

} // namespace

AdressPruefung::AdressPruefung(AdressWahl &adressWahl, Frage frage, const Clock &clock, QObject *parent)
    : QObject(parent), m_adressWahl(adressWahl), m_frage(std::move(frage)), m_clock(clock)
{}

QCoro::Task<AdressPruefung::Ergebnis> AdressPruefung::belasten(QString adresse, bool istFehler, QString kanal)
{
    // The stream still runs on a server that is no longer the selected one.
    if (m_adressWahl.aufAktuell(adresse) != adresse)
        co_return wechsel(adresse);
    if (!m_adressWahl.hatErsatz())
        co_return Ergebnis{};
    QPointer<AdressPruefung> self(this);
    const std::optional<bool> antwort = co_await antwortet();
    if (!self)
        co_return Ergebnis{};
    if (antwort == false || (!antwort && istFehler))
        co_return wechsel(adresse);
    if (antwort)
        CrashLog::note(QStringLiteral("ADRESSE antwortet \u2014 kein Ausfall der Adresse, nur dieser Sender: ") +
                       kanal);
    // Another player may have moved the address meanwhile.
    if (m_adressWahl.aufAktuell(adresse) != adresse)
        co_return wechsel(adresse);
    co_return Ergebnis{};
}

AdressPruefung::Ergebnis AdressPruefung::wechsel(const QString &adresse)
{
    // A stream on the selected server charges that server; one on another server only follows the selection.
    const QString aktuell = m_adressWahl.aktuell();
    const bool belastet = m_adressWahl.hatErsatz() && !aktuell.isEmpty() && adresse.startsWith(aktuell) &&
                          m_adressWahl.aufAktuell(adresse) == adresse;
    return Ergebnis{m_adressWahl.ersatzFuerStrom(adresse), belastet};
}

QCoro::Task<std::optional<bool>> AdressPruefung::antwortet()
{
    // The no-picture check and the error handler of one opening share one request.
    const qint64 jetzt = m_clock.monotonicMs();
    if (!m_probe || jetzt - m_probeStartMs >= kProbeTeilenMs) {
        m_probeStartMs = jetzt;
        auto ergebnis = std::make_shared<QPromise<std::optional<bool>>>();
        ergebnis->start();
        m_probe = ergebnis->future();
        startDetached(probeLaufen(m_frage, ergebnis));
    }
    const QFuture<std::optional<bool>> probe = *m_probe;
    const std::optional<bool> antwort = co_await probe;
    co_return antwort;
}

} // namespace tolvek
