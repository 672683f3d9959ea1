/*
 * Drives a collector's pass from admission to its last progress report, while the derived class
 * supplies the lookups, the ids and the saving. A collector asks `zulassen`, marks the pass with
 * `beginnen` and hands over the length of its list to `abarbeiten`, which works on indexes only.
 * The running, stop and manual flags are plain members shared by these steps, so each pass that
 * began must reach `beenden` or `ohneArbeitBeenden`, or the next one would be turned away.
 */
#include "core/metadata/metadaten_sammler.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/tmdb_client.h"
#include "core/metadata/workload_gate.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <QList>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace tolvek {

MetadatenSammler::MetadatenSammler(int fortschrittSchritt, Umgebung umgebung)
    : m_fortschrittSchritt(fortschrittSchritt),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system()),
      m_clock(umgebung.clock ? *umgebung.clock : Clock::system()),
      m_bremse(umgebung.bremse ? *umgebung.bremse : AnbieterBremse::instance())
{}

MetadatenSammler::~MetadatenSammler() = default;

bool MetadatenSammler::kuerzlichGescheitert(qint64 id)
{
    const auto gescheitert = m_fehler.constFind(id);
    if (gescheitert == m_fehler.cend())
        return false;
    // The limit is inclusive: a failure exactly 1,800,000 ms old still counts, one a millisecond
    // older is erased.
    if (m_clock.nowMs() - *gescheitert <= kFehlerGedaechtnisMs)
        return true;
    m_fehler.erase(gescheitert);
    return false;
}

void MetadatenSammler::beginnen(bool manuell)
{
    WorkloadGate &gate = WorkloadGate::instance();
    m_laeuft = true;
    m_stop = false;
    m_manuell = manuell;
    // The gate's earlier value is kept so that the end of the pass restores it instead of clearing
    // it; a manual run that was already on stays on.
    m_manuellVorher = gate.manualRun();
    if (manuell)
        gate.setManualRun(true);
}

void MetadatenSammler::ohneArbeitBeenden()
{
    m_progress.set(std::nullopt);
    if (m_manuell)
        WorkloadGate::instance().setManualRun(m_manuellVorher);
    m_laeuft = false;
}

void MetadatenSammler::beenden()
{
    if (m_manuell)
        WorkloadGate::instance().setManualRun(m_manuellVorher);
    m_laeuft = false;
}

QCoro::Task<std::optional<bool>> MetadatenSammler::zulassen()
{
    // The brake is asked before the running flag, so a braked service answers true even while a
    // pass runs.
    const bool gebremst = co_await m_bremse.pausiertPruefen(BremsSpur::tmdb);
    if (gebremst) {
        m_progress.set(std::nullopt);
        co_return true;
    }
    if (m_laeuft)
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<> MetadatenSammler::laufendenAnhalten()
{
    // The stop is asked for again in each round, because `beginnen` clears it: a pass that starts
    // between two rounds is stopped as well.
    while (m_laeuft) {
        stop();
        co_await SchedulerPause{m_scheduler, kWarteSchrittMs};
    }
}

QCoro::Task<> MetadatenSammler::abarbeiten(qsizetype anzahl)
{
    if (anzahl == 0) {
        ohneArbeitBeenden();
        co_return;
    }
    co_await durchlaufen(anzahl);
}

QCoro::Task<> MetadatenSammler::durchlaufen(qsizetype anzahl)
{
    const int total = int(anzahl);
    int done = 0;
    try {
        const TmdbClient client(AppSettings::instance().tmdbApiKey.text(), TmdbConfig::current(), &m_scheduler);
        zeigen(0, total, true);
        QList<qsizetype> liste(anzahl);
        std::iota(liste.begin(), liste.end(), qsizetype(0));
        int seitSpeichern = 0;
        int seitFortschritt = 0;
        bool abbruch = false;
        for (int durchgang = 0; durchgang < kDurchgaenge && !liste.isEmpty(); ++durchgang) {
            QList<qsizetype> nochmal;
            for (qsizetype start = 0; start < liste.size(); start += kStapel) {
                // Asked on both sides of the wait, as a stop may arrive while the gate holds the
                // pass back, and no new lookup should start then.
                if (m_stop)
                    break;
                co_await WorkloadGate::instance().waitUntilFree();
                if (m_stop)
                    break;
                const qsizetype ende = std::min(start + kStapel, liste.size());
                // Both lookups of the batch are under way before the first is awaited.
                std::vector<QCoro::Task<Nachschlag>> laeufe;
                for (qsizetype i = start; i < ende; ++i)
                    laeufe.push_back(nachschlagen(liste[i], client));
                // The whole batch is awaited before an abort is acted on, so no lookup is still
                // running when the pass ends.
                for (qsizetype i = start; i < ende; ++i) {
                    const Nachschlag ergebnis = co_await std::move(laeufe[size_t(i - start)]);
                    if (ergebnis == Nachschlag::nochmal)
                        nochmal.append(liste[i]);
                    else if (ergebnis == Nachschlag::abbruch)
                        abbruch = true;
                }
                if (abbruch)
                    break;
                const int stapel = int(ende - start);
                // Only the first sweep counts as progress. With 5 items the batches raise `done`
                // to 2, 4 and 5; retries leave it at 5, so that it never exceeds the total.
                if (durchgang == 0) {
                    done += stapel;
                    seitFortschritt += stapel;
                }
                seitSpeichern += stapel;
                if (seitSpeichern >= kSpeichernAlle) {
                    co_await speichern();
                    seitSpeichern = 0;
                }
                // In the second sweep `done` equals `total`, so each of its batches reports.
                if (seitFortschritt >= m_fortschrittSchritt || done == total) {
                    ergebnisseSichtbar();
                    zeigen(done, total, true);
                    seitFortschritt = 0;
                }
                co_await SchedulerPause{m_scheduler, WorkloadGate::instance().manualRun() ? kPauseManuellMs : kPauseMs};
            }
            if (m_stop || abbruch)
                break;
            liste = nochmal;
        }
        if (abbruch) {
            abbruchNotieren(done, total);
            co_await speichern();
        } else if (!m_stop) {
            const qint64 jetzt = m_clock.nowMs();
            // After the last sweep `liste` holds just the items that failed in both; a stopped or
            // aborted pass remembers none.
            for (const qsizetype index : std::as_const(liste))
                m_fehler.insert(idAn(index), jetzt);
            co_await speichern();
            ergebnisseSichtbar();
        }
        // A stopped pass leaves its results to the caches' next save.
    } catch (const std::exception &e) {
        CrashLog::note(QStringLiteral("Metadaten-Sammler: Lauf mit Fehler beendet: ") + QString::fromUtf8(e.what()));
    }
    // Reached after an exception too. The running flag falls before the last progress report, so
    // whoever reacts to that report finds the pass ended.
    beenden();
    zeigen(done, total, false);
}

} // namespace tolvek
