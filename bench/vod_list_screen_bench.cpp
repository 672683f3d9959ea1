#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_list_screen.h"
#include "offscreen_application.h"
#include "shown_list_screen.h"

#include <benchmark/benchmark.h>

// The film list screen over a catalogue of 100,000 films (shown_list_screen.h: the first screenful after a new sort
// of the first two sorts, and scrolling by pages). Posters are not fetched: the tiles paint their placeholders, which
// costs what a decoded poster's drawing costs.

namespace {

using tolvek::VodItem;
using tolvek::VodListScreen;

constexpr int kScreenFilms = 100'000;

QList<VodItem> screenCatalogue()
{
    QList<VodItem> films;
    films.reserve(kScreenFilms);
    for (int i = 0; i < kScreenFilms; ++i) {
        VodItem::Fields f;
        f.streamId = i + 1;
        f.title = QStringLiteral("Film %1 der Nacht").arg((i * 7919) % kScreenFilms);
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

const QList<VodItem> &filmsOnScreen()
{
    static const QList<VodItem> films = screenCatalogue();
    return films;
}

} // namespace

static void BM_VodListFirstScreenful(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown(filmsOnScreen());
    shown.firstScreenfuls(state, 2);
}
BENCHMARK(BM_VodListFirstScreenful)->Unit(benchmark::kMillisecond);

static void BM_VodGridPageScroll(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown(filmsOnScreen());
    shown.pageScrolls(state);
}
BENCHMARK(BM_VodGridPageScroll)->Unit(benchmark::kMillisecond);
