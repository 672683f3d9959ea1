#include "features/vod/film_titel_index.h"
#include "offscreen_application.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

// A provider's film list of distinct titles over seventy years, some under a second name.
QList<tolvek::VodItem> titelFilme(int count)
{
    QList<tolvek::VodItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        tolvek::VodItem::Fields f;
        f.streamId = i + 1;
        f.title = i % 5 == 0 ? QStringLiteral("Der Film Nummer %1!").arg(i) : QStringLiteral("Film Number %1").arg(i);
        f.year = 1950 + i % 70;
        out.append(tolvek::VodItem(f));
    }
    return out;
}

// An actor's credits: half of them offered by the provider (one in five under its original title), half not.
QList<tolvek::PersonMovieCredit> credits(int count, int filme)
{
    QList<tolvek::PersonMovieCredit> out;
    for (int i = 0; i < count; ++i) {
        const int film = (i * 197) % filme;
        tolvek::PersonMovieCredit c;
        c.title = i % 2 ? QStringLiteral("Unknown Title %1").arg(i) : QStringLiteral("Film Number %1").arg(film);
        if (film % 5 == 0)
            c.originalTitle = QStringLiteral("der film nummer %1").arg(film);
        c.year = 1950 + film % 70;
        out.append(c);
    }
    return out;
}

} // namespace

// What the actor's page does once the index of the film list exists: 500 credits matched.
static void BM_PersonMoviesTreffer(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    const QList<tolvek::VodItem> alle = titelFilme(int(state.range(0)));
    const auto index = QCoro::waitFor(tolvek::FilmTitelIndex::fuer(alle));
    const QList<tolvek::PersonMovieCredit> liste = credits(500, int(alle.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(index->treffer(liste));
}
BENCHMARK(BM_PersonMoviesTreffer)->Arg(100000)->Unit(benchmark::kMillisecond);

// Once per list, on a worker thread.
static void BM_FilmTitelIndexBauen(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        const QList<tolvek::VodItem> alle = titelFilme(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(tolvek::FilmTitelIndex::fuer(alle)));
    }
}
BENCHMARK(BM_FilmTitelIndexBauen)->Arg(100000)->Unit(benchmark::kMillisecond);
