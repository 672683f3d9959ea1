#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_list_screen.h"
#include "offscreen_application.h"
#include "shown_list_screen.h"

#include <benchmark/benchmark.h>

#include <map>

// The film list screen over a catalogue of 100,000 and of 1,000,000 films (shown_list_screen.h: the first screenful
// after a new sort of the first two sorts, after a category switch, and scrolling by pages). Posters are not fetched:
// the tiles paint their placeholders, which costs what a decoded poster's drawing costs.

namespace {

using tolvek::VodItem;
using tolvek::VodListScreen;

QList<VodItem> screenCatalogue(int count)
{
    QList<VodItem> films;
    films.reserve(count);
    for (int i = 0; i < count; ++i) {
        VodItem::Fields f;
        f.streamId = i + 1;
        f.title = QStringLiteral("Film %1 der Nacht").arg((qint64(i) * 7919) % count);
        f.url = QStringLiteral("http://127.0.0.1:9/movie/u/p/%1.mkv").arg(i + 1);
        f.icon = QStringLiteral("http://127.0.0.1:9/p/%1.jpg").arg(i + 1);
        f.categoryId = QString::number(200 + i % 80);
        f.year = 1950 + i % 75;
        f.rating = (i % 90) / 10.0;
        f.added = QDateTime::fromSecsSinceEpoch(1'600'000'000 + i * 600LL, Qt::UTC);
        films << VodItem(f);
    }
    return films;
}

using ShownScreen = tolvek::bench::ShownListScreen<VodListScreen, tolvek::VodQuelle, VodItem>;

const QList<VodItem> &filmsOnScreen(int count)
{
    static std::map<int, QList<VodItem>> catalogues;
    auto it = catalogues.find(count);
    if (it == catalogues.end())
        it = catalogues.emplace(count, screenCatalogue(count)).first;
    return it->second;
}

} // namespace

static void BM_VodListFirstScreenful(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown(filmsOnScreen(int(state.range(0))));
    shown.firstScreenfuls(state, 2);
}
BENCHMARK(BM_VodListFirstScreenful)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Choosing a category from another one (films of 1/80 of the catalogue each: 0), and from a category to all films
// and back (1).
static void BM_VodListCategorySwitch(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown(filmsOnScreen(int(state.range(0))));
    if (state.range(1) == 0)
        shown.categorySwitches(state, {QStringLiteral("200"), QStringLiteral("201")});
    else
        shown.categorySwitches(state, {QStringLiteral("200"), std::nullopt});
}
BENCHMARK(BM_VodListCategorySwitch)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond);

static void BM_VodGridPageScroll(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown(filmsOnScreen(int(state.range(0))));
    shown.pageScrolls(state);
}
BENCHMARK(BM_VodGridPageScroll)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
