#include "core/metadata/fehlende_filmdaten.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/workload_gate.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

// The work list of an automatic film-data pass over a large catalogue: the working order of every film and the cut
// to the first 400. It runs on the interface thread. And the film-data card's count of the titles still missing extra
// data, which runs on a worker: the interface thread only hands over the lists and the caches' copies.

namespace {

QList<tolvek::VodItem> filmKatalog(int count)
{
    QList<tolvek::VodItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        tolvek::VodItem::Fields f;
        f.streamId = i + 1;
        f.title = QStringLiteral("Film %1").arg(i);
        f.year = 1990 + i % 37;
        f.categoryId = QString::number(i % 50);
        if (i % 7)
            f.added = QDateTime::fromSecsSinceEpoch(1'600'000'000 + qint64(i) * 97 % 100'000'000, Qt::UTC);
        out.append(tolvek::VodItem(f));
    }
    return out;
}

} // namespace

static void BM_FilmWorkList(benchmark::State &state)
{
    const QList<tolvek::VodItem> filme = filmKatalog(int(state.range(0)));
    const QSet<QString> kino = {QStringLiteral("3"), QStringLiteral("17")};
    const tolvek::WorkloadGate gate;
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.capForAuto(tolvek::ReleaseDateWorker::reihenfolge(filme, 2026, kino)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilmWorkList)->Arg(100'000)->Unit(benchmark::kMillisecond);

static void BM_FehlendeFilmdatenZaehlen(benchmark::State &state)
{
    const int anzahl = int(state.range(0));
    const QList<tolvek::VodItem> filme = filmKatalog(anzahl);
    QList<tolvek::SeriesItem> serien;
    for (int i = 0; i < anzahl / 10; ++i) {
        tolvek::SeriesItem::Fields f;
        f.seriesId = i + 1;
        f.title = QStringLiteral("Serie %1").arg(i);
        serien.append(tolvek::SeriesItem(f));
    }
    // As after a first full collection: three films of four and every second series have their data.
    tolvek::FehlendeFilmdaten::Bestand bestand;
    bestand.mitSchluessel = true;
    for (const tolvek::VodItem &film : filme) {
        if (film.streamId() % 4 == 0)
            continue;
        bestand.daten.put(film.streamId(), QStringLiteral("2020-01-01"));
        bestand.genres.put(film.streamId(), QStringLiteral("Drama"));
        bestand.fsk.put(tolvek::FskCache::movieKey(film.streamId()), 12);
    }
    for (const tolvek::SeriesItem &serie : serien) {
        if (serie.seriesId() % 2)
            bestand.fsk.put(tolvek::FskCache::seriesKey(serie.seriesId()), 16);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::FehlendeFilmdaten::zaehlen(filme, serien, bestand));
    state.SetItemsProcessed(state.iterations() * (filme.size() + serien.size()));
}
BENCHMARK(BM_FehlendeFilmdatenZaehlen)->Arg(100'000)->Unit(benchmark::kMillisecond);
