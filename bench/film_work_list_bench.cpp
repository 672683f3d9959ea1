#include "core/metadata/release_date_worker.h"
#include "core/metadata/workload_gate.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

// The work list of an automatic film-data pass over a large catalogue: the working order of every film and the cut
// to the first 400. It runs on the interface thread.

namespace {

QList<tolvek::VodItem> katalog(int count)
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
    const QList<tolvek::VodItem> filme = katalog(int(state.range(0)));
    const QSet<QString> kino = {QStringLiteral("3"), QStringLiteral("17")};
    const tolvek::WorkloadGate gate;
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.capForAuto(tolvek::ReleaseDateWorker::reihenfolge(filme, 2026, kino)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilmWorkList)->Arg(100'000)->Unit(benchmark::kMillisecond);
