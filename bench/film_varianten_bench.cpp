#include "features/vod/film_varianten_index.h"
#include "offscreen_application.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

// A provider's film list: most films once, every tenth in three qualities, years spread over decades.
QList<tolvek::VodItem> filme(int count)
{
    static const char16_t *const marken[] = {u"", u" FHD", u" 4K"};
    QList<tolvek::VodItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int werk = i % 10 < 3 ? i / 10 : 100000 + i;
        tolvek::VodItem::Fields f;
        f.streamId = i + 1;
        f.title =
            QStringLiteral("DE: Film Nummer %1").arg(werk) + QString::fromUtf16(i % 10 < 3 ? marken[i % 10] : u"");
        f.year = 1950 + werk % 70;
        f.categoryId = QString::number(i % 40);
        out.append(tolvek::VodItem(f));
    }
    return out;
}

} // namespace

// What a film page does on opening once the index exists: its namesakes within a year, best first.
static void BM_FilmVariantenFinden(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    const QList<tolvek::VodItem> alle = filme(int(state.range(0)));
    const auto index = QCoro::waitFor(tolvek::FilmVariantenIndex::fuer(alle));
    const QHash<QString, QString> kategorien{{QStringLiteral("3"), QStringLiteral("Filme UHD")}};
    int i = 0;
    for (auto _ : state) {
        const tolvek::VodItem &film = alle.at((i++ * 7919) % alle.size());
        benchmark::DoNotOptimize(
            tolvek::FilmVariantenIndex::nachRang(index->namensvettern(film.title(), film.year()), kategorien));
    }
}
BENCHMARK(BM_FilmVariantenFinden)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Once per list, on a worker thread.
static void BM_FilmVariantenIndexBauen(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        const QList<tolvek::VodItem> alle = filme(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(tolvek::FilmVariantenIndex::fuer(alle)));
    }
}
BENCHMARK(BM_FilmVariantenIndexBauen)->Arg(100000)->Unit(benchmark::kMillisecond);
