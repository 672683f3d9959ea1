/*
 * Collects the age ratings of series in one pass at a time. `laufe` keeps the series that have no
 * entry and did not fail recently in `m_arbeit`, and `abarbeiten` works through them by index,
 * which `idAn` and `nachschlagen` resolve. The list must therefore stay unchanged until
 * `abarbeiten` returns. Results go to the shared `FskCache`, and `m_generation` tells views to
 * read it again.
 */
#include "core/metadata/series_fsk_worker.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/reported_failure.h"
#include "core/metadata/tmdb_client.h"
#include "core/metadata/workload_gate.h"

namespace tolvek {

SeriesFskWorker::SeriesFskWorker(Umgebung umgebung) : MetadatenSammler(kFortschrittSchritt, umgebung) {}

QCoro::Task<> SeriesFskWorker::ensureStarted(QList<SeriesItem> series)
{
    (void)co_await laufe(std::move(series), false);
}

QCoro::Task<> SeriesFskWorker::runFull(QList<SeriesItem> series)
{
    for (;;) {
        co_await laufendenAnhalten();
        // Passes a copy, since a refused round needs the list again.
        const bool gelaufen = co_await laufe(series, true);
        // Another pass may have slipped in while this one waited.
        if (gelaufen)
            break;
    }
}

QCoro::Task<bool> SeriesFskWorker::laufe(QList<SeriesItem> series, bool manuell)
{
    const std::optional<bool> antwort = co_await zulassen();
    if (antwort)
        co_return *antwort;
    // Checked before `beginnen`, so there is no pass to end here. True keeps `runFull` from
    // looping.
    if (!AppSettings::instance().tmdbKeyConfigured())
        co_return true;
    beginnen(manuell);
    co_await FskCache::instance().init();
    // The ratings hold the whole catalogue, so that no pass evicts what an earlier one collected.
    FskCache::instance().serienFassen(series.size());
    QList<SeriesItem> arbeit;
    for (const SeriesItem &serie : std::as_const(series))
        if (!FskCache::instance().hasSeries(serie.seriesId()) && !kuerzlichGescheitert(serie.seriesId()))
            arbeit.append(serie);
    // The list is not sorted: the cap sees the series in the order they were given.
    m_arbeit = WorkloadGate::instance().capForAuto(arbeit);
    co_await abarbeiten(m_arbeit.size());
    m_arbeit.clear();
    co_return true;
}

qint64 SeriesFskWorker::idAn(qsizetype index) const
{
    return m_arbeit[index].seriesId();
}

QCoro::Task<MetadatenSammler::Nachschlag> SeriesFskWorker::nachschlagen(qsizetype index, TmdbClient client)
{
    // A copy, because `m_arbeit` may change while a request is awaited.
    const SeriesItem serie = m_arbeit[index];
    std::optional<ReportedFailure> fehler;
    try {
        QCoro::Task<std::optional<qint64>> suche = client.findTvId(serie.title(), serie.year());
        const std::optional<qint64> tvId = co_await std::move(suche);
        std::optional<int> fsk;
        if (tvId) {
            QCoro::Task<std::optional<int>> abfrage = client.getTvFskDE(*tvId);
            fsk = co_await std::move(abfrage);
        }
        // Also written without a rating, when the series was not found or has none. If a request
        // throws, nothing is written.
        FskCache::instance().putSeries(serie.seriesId(), fsk);
        bremse().erfolg();
    } catch (const std::exception &e) {
        fehler = ReportedFailure::from(e);
    }
    if (!fehler)
        co_return Nachschlag::fertig;
    // A failure for which the brake answers true ends the whole pass; otherwise this series is
    // tried again.
    co_return bremse().melde(*fehler, BremsSpur::tmdb) ? Nachschlag::abbruch : Nachschlag::nochmal;
}

QCoro::Task<> SeriesFskWorker::speichern()
{
    co_await FskCache::instance().save();
}

void SeriesFskWorker::abbruchNotieren(int done, int total)
{
    CrashLog::note(QStringLiteral("Serien-FSK-Sammler abgebrochen nach %1 von %2: %3")
                       .arg(done)
                       .arg(total)
                       .arg(bremse().letzterGrund().value_or(QString())));
    // Ratings found before the abort are in the cache already, so the views are told now.
    ergebnisseSichtbar();
}

void SeriesFskWorker::ergebnisseSichtbar()
{
    m_generation.set(m_generation.value() + 1);
}

} // namespace tolvek
