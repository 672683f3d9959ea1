#include "core/metadata/new_items_tracker.h"
#include "offscreen_application.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

// The new-item tracker with a large provider's film catalogue, synced whole as the start pages do on every
// gathering. The "CPU" column is the time of the benchmark's thread, which plays the interface thread: the encoding
// and writing of the file run on workers and show only in the wall time.

namespace {

using Filme = QHash<qint64, std::optional<QDateTime>>;

const QString kKonto = QStringLiteral("http://anbieter.example:8080|kunde");

Filme filme(int count)
{
    Filme out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.insert(500'000 + i,
                   i % 3 ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1'700'000'000 + i, Qt::UTC))
                         : std::nullopt);
    return out;
}

} // namespace

// The first complete sync of an account: the whole catalogue becomes the baseline and is written.
static void BM_NewItemsFirstCompleteSync(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    const Filme katalog = filme(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<tolvek::test::TempAppRoot>();
        auto tracker = std::make_unique<tolvek::NewItemsTracker>();
        state.ResumeTiming();
        QCoro::waitFor(tracker->syncVod(katalog, kKonto, true));
        state.PauseTiming();
        tracker.reset();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewItemsFirstCompleteSync)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A complete sync that finds nothing new: nothing is written.
static void BM_NewItemsUnchangedSync(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::NewItemsTracker tracker;
    const Filme katalog = filme(int(state.range(0)));
    QCoro::waitFor(tracker.syncVod(katalog, kKonto, true));
    for (auto _ : state)
        QCoro::waitFor(tracker.syncVod(katalog, kKonto, true));
    state.counters["saves"] = tracker.changes().value() - 1;
}
BENCHMARK(BM_NewItemsUnchangedSync)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A complete sync with one film come and one gone: one save of the whole catalogue.
static void BM_NewItemsSyncWithOneChange(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::NewItemsTracker tracker;
    Filme katalog = filme(int(state.range(0)));
    QCoro::waitFor(tracker.syncVod(katalog, kKonto, true));
    qint64 neu = 1;
    for (auto _ : state) {
        katalog.remove(neu - 1);
        katalog.insert(neu++, std::nullopt);
        QCoro::waitFor(tracker.syncVod(katalog, kKonto, true));
    }
}
BENCHMARK(BM_NewItemsSyncWithOneChange)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A start page asks for every film's first-seen time to find the new ones.
static void BM_NewItemsFirstSeenMovie(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::NewItemsTracker tracker;
    const int count = int(state.range(0));
    QCoro::waitFor(tracker.syncVod(filme(count), kKonto, true));
    for (auto _ : state) {
        qint64 summe = 0;
        for (int i = 0; i < count; ++i)
            summe += tracker.firstSeenMovie(500'000 + i);
        benchmark::DoNotOptimize(summe);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NewItemsFirstSeenMovie)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The first sync after a start: the file of a large provider's channels is read before the list is compared.
static void BM_NewItemsStartWithStoredChannels(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    QSet<qint64> sender;
    for (int i = 0; i < int(state.range(0)); ++i)
        sender.insert(100'000 + i);
    {
        tolvek::NewItemsTracker ersterStart;
        QCoro::waitFor(ersterStart.syncLive(sender, kKonto));
    }
    for (auto _ : state) {
        tolvek::NewItemsTracker tracker;
        QCoro::waitFor(tracker.syncLive(sender, kKonto));
    }
}
BENCHMARK(BM_NewItemsStartWithStoredChannels)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
