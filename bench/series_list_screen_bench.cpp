/*
 * Times the series list on generated catalogues. Each size is built once and kept for the process,
 * and the shown screen only refers to it. Building the catalogue and waiting for the first tiles
 * happen before the timed loop.
 */
#include "features/series/series_list_screen.h"
#include "features/series/series_raster.h"
#include "offscreen_application.h"
#include "shown_list_screen.h"

#include <benchmark/benchmark.h>

#include <map>

// The series list screen over a catalogue of 100,000 and of 1,000,000 series, measured as the film list's (shown_list_screen.h: the
// first screenful after a new sort of the three sorts, and scrolling by pages).

namespace {

using tolvek::SeriesItem;
using tolvek::SeriesListScreen;

QList<SeriesItem> seriesCatalogue(int count)
{
    QList<SeriesItem> series;
    series.reserve(count);
    for (int i = 0; i < count; ++i) {
        SeriesItem::Fields f;
        f.seriesId = i + 1;
        // 7919 shares no factor with either size, so each number below count occurs once, out of
        // order: with 100,000, i = 13 gives 102,947 % 100,000 = 2947. The product passes 32 bits
        // at a million, hence qint64.
        f.title = QStringLiteral("Serie %1 am Abend").arg((qint64(i) * 7919) % count);
        f.cover = QStringLiteral("http://127.0.0.1:9/c/%1.jpg").arg(i + 1);
        f.categoryId = QString::number(300 + i % 80);
        f.year = 1960 + i % 65;
        f.rating = (i % 90) / 10.0;
        series << SeriesItem(f);
    }
    return series;
}

using ShownSeriesScreen = tolvek::bench::ShownListScreen<SeriesListScreen, tolvek::SeriesQuelle, SeriesItem>;

const QList<SeriesItem> &seriesOnScreen(int count)
{
    // Map nodes stay put on insertion, so references handed out earlier survive adding another
    // size.
    static std::map<int, QList<SeriesItem>> catalogues;
    auto it = catalogues.find(count);
    if (it == catalogues.end())
        it = catalogues.emplace(count, seriesCatalogue(count)).first;
    return it->second;
}

} // namespace

static void BM_SeriesListFirstScreenful(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownSeriesScreen shown(seriesOnScreen(int(state.range(0))));
    // The turns take sorts 1, 2, 0 and so on, so each changes the order.
    shown.firstScreenfuls(state, 3);
}
BENCHMARK(BM_SeriesListFirstScreenful)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

static void BM_SeriesGridPageScroll(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownSeriesScreen shown(seriesOnScreen(int(state.range(0))));
    shown.pageScrolls(state);
}
BENCHMARK(BM_SeriesGridPageScroll)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
