#pragma once

#include "core/metadata/release_worker_progress.h"
#include "core/utils/observable.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QtGlobal>

#include <optional>

namespace tolvek {

class AnbieterBremse;
class Clock;
class Scheduler;
class TmdbClient;

/// The pass that both metadata collectors run over their work list: batches of two lookups side by side, each batch
/// after the wait for free time (playback first), a second sweep over the first sweep's failures, saves every 200
/// items, and a 30-minute memory of the items that failed in both sweeps. The collectors add what they look up and
/// which caches they fill. For the interface thread.
class MetadatenSammler
{
public:
    static constexpr int kStapel = 2;
    static constexpr int kDurchgaenge = 2;
    static constexpr qint64 kPauseMs = 700;
    static constexpr qint64 kPauseManuellMs = 300;
    static constexpr int kSpeichernAlle = 200;
    static constexpr qint64 kFehlerGedaechtnisMs = 30 * 60 * 1000;
    static constexpr qint64 kWarteSchrittMs = 50;

    virtual ~MetadatenSammler();

    /// The last pass: none before the first one and after one that found nothing to do.
    Observable<std::optional<ReleaseWorkerProgress>> &progress() { return m_progress; }
    bool laeuft() const { return m_laeuft; }
    /// The running pass ends after its current batch.
    void stop() { m_stop = true; }

protected:
    /// The end of one item's lookup.
    enum class Nachschlag {
        fertig,
        nochmal,   ///< failed: tried again in the next sweep
        verworfen, ///< left out of this pass
        abbruch,   ///< the film-metadata service is braked: the pass ends
    };

    /// What a collector works with; null members are the event loop's timers, the system clock and the process's
    /// brake.
    struct Umgebung
    {
        Scheduler *scheduler = nullptr;
        const Clock *clock = nullptr;
        AnbieterBremse *bremse = nullptr;
    };

    MetadatenSammler(int fortschrittSchritt, Umgebung umgebung);

    Scheduler &scheduler() const { return m_scheduler; }
    const Clock &clock() const { return m_clock; }
    AnbieterBremse &bremse() const { return m_bremse; }

    /// Before a pass: true (done) while the film-metadata service is braked, false while another pass runs; none when
    /// the pass may begin.
    QCoro::Task<std::optional<bool>> zulassen();
    /// Stops a running pass and waits, in steps of 50 ms, until it has ended.
    QCoro::Task<> laufendenAnhalten();
    /// True when the item failed within the last 30 minutes; an older failure is forgotten here.
    bool kuerzlichGescheitert(qint64 id);
    /// Marks the pass as running; a manual pass lifts the waiting for playback until `beenden`.
    void beginnen(bool manuell);
    /// Ends a pass that found nothing to do.
    void ohneArbeitBeenden();
    /// Works the list of `anzahl` items (as `idAn` and `nachschlagen` know them) in its sweeps and ends the pass; an
    /// empty list ends it at once without progress.
    QCoro::Task<> abarbeiten(qsizetype anzahl);

    virtual qint64 idAn(qsizetype index) const = 0;
    virtual QCoro::Task<Nachschlag> nachschlagen(qsizetype index, TmdbClient client) = 0;
    /// Saves the caches the collector fills.
    virtual QCoro::Task<> speichern() = 0;
    virtual void abbruchNotieren(int done, int total) = 0;
    /// Called whenever new results may show: at each progress step, after the sweeps and after an abort.
    virtual void ergebnisseSichtbar() {}

private:
    QCoro::Task<> durchlaufen(qsizetype anzahl);
    void beenden();
    void zeigen(int done, int total, bool running) { m_progress.set(ReleaseWorkerProgress{done, total, running}); }

    const int m_fortschrittSchritt;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    AnbieterBremse &m_bremse;
    Observable<std::optional<ReleaseWorkerProgress>> m_progress;
    bool m_laeuft = false;
    bool m_stop = false;
    bool m_manuell = false;
    bool m_manuellVorher = false;
    /// Item id → when its lookup last failed, in ms since the epoch.
    QHash<qint64, qint64> m_fehler;
};

} // namespace tolvek
