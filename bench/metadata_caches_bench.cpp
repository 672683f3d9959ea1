#include "core/metadata/cache_json.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "offscreen_application.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

// The metadata caches at the size a long-running installation reaches. The "CPU" column is the time of the
// benchmark's thread, which plays the interface thread: a save or load must cost it (almost) nothing, the parsing,
// encoding and writing run on workers and show only in the wall time.

namespace {

const QStringList kGenres = {QStringLiteral("Action, Drama"), QStringLiteral("Komödie"),
                             QStringLiteral("Science Fiction, Thriller, Mystery"), QStringLiteral("Dokumentarfilm"),
                             QString()};

tolvek::TextEntries genres(int count)
{
    tolvek::TextEntries out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.put(100'000 + i, kGenres[i % kGenres.size()]);
    return out;
}

void fillGenres(tolvek::GenreCache &cache, int count)
{
    for (int i = 0; i < count; ++i)
        cache.put(100'000 + i, kGenres[i % kGenres.size()]);
}

void fillRatings(tolvek::FskCache &cache, int count)
{
    static const int ages[] = {0, 6, 12, 16, 18, -1};
    for (int i = 0; i < count; ++i) {
        if (i % 2)
            cache.putSeries(i, ages[i % 6] < 0 ? std::nullopt : std::optional<int>(ages[i % 6]));
        else
            cache.putMovie(100'000 + i, ages[i % 6] < 0 ? std::nullopt : std::optional<int>(ages[i % 6]));
    }
}

// One entry changes, then the whole cache is saved: the change makes the cache copy itself once after the previous
// save's snapshot, which is part of what the interface thread pays per save.
void BM_FskCacheSave(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::FskCache cache;
    QCoro::waitFor(cache.init());
    fillRatings(cache, int(state.range(0)));
    int age = 0;
    for (auto _ : state) {
        cache.putMovie(1, age++ % 19);
        QCoro::waitFor(cache.save());
    }
}
BENCHMARK(BM_FskCacheSave)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenreCacheSave(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::GenreCache cache;
    QCoro::waitFor(cache.init());
    fillGenres(cache, int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        cache.put(1, QString::number(round++));
        QCoro::waitFor(cache.save());
    }
}
BENCHMARK(BM_GenreCacheSave)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh cache reads the file written by a full one; the interface thread only takes the parsed map over.
void BM_GenreCacheLoad(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    {
        tolvek::GenreCache full;
        QCoro::waitFor(full.init());
        fillGenres(full, int(state.range(0)));
        QCoro::waitFor(full.save());
    }
    for (auto _ : state) {
        auto cache = std::make_unique<tolvek::GenreCache>();
        QCoro::waitFor(cache->init());
        if (!cache->has(100'000))
            state.SkipWithError("the file was not read");
        // Freeing a full cache is no part of a load.
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenreCacheLoad)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FskCacheLoad(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    {
        tolvek::FskCache full;
        QCoro::waitFor(full.init());
        fillRatings(full, int(state.range(0)));
        QCoro::waitFor(full.save());
    }
    for (auto _ : state) {
        auto cache = std::make_unique<tolvek::FskCache>();
        QCoro::waitFor(cache->init());
        if (!cache->hasMovie(100'000))
            state.SkipWithError("the file was not read");
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FskCacheLoad)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's part of a genre save and load on its own.
void BM_GenreCacheEncode(benchmark::State &state)
{
    const tolvek::TextEntries all = genres(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::writeTextsById(all).size());
}
BENCHMARK(BM_GenreCacheEncode)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_GenreCacheParse(benchmark::State &state)
{
    const QString text = tolvek::writeTextsById(genres(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::readTextsById(text)->size());
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_GenreCacheParse)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
