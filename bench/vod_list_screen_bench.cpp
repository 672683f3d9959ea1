#include "core/config/app_settings.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_list_screen.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

// The film list screen in a 1280 × 720 window over a catalogue of 100,000 films: from a loaded list to the first
// screenful of tiles painted (a new sort filters and sorts the whole list, rebuilds the model and paints the view),
// and scrolling the grid by a page with the whole list built. Posters are not fetched: the tiles paint their
// placeholders, which costs what a decoded poster's drawing costs.

namespace {

using tolvek::ProviderResult;
using tolvek::VodCategory;
using tolvek::VodItem;
using tolvek::VodListScreen;
using tolvek::VodSort;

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

struct ShownScreen
{
    ShownScreen()
    {
        tolvek::AppSettings::instance().metadatenAutomatik = false;
        static const QList<VodItem> films = screenCatalogue();
        tolvek::VodQuelle quelle;
        quelle.categories = []() -> QCoro::Task<ProviderResult<QList<VodCategory>>> { co_return {}; };
        quelle.category = [](QString) -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return {}; };
        quelle.all = []() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return {films}; };
        quelle.refreshAll = [] {};
        window.resize(1280, 720);
        tolvek::setLocalizationScope(&window, QStringLiteral("en"));
        screen = new VodListScreen(std::move(quelle), tolvek::Scheduler::system(), tolvek::Clock::system(), &window);
        screen->resize(window.size());
        window.show();
        if (!QTest::qWaitFor([this] { return screen->grid()->films()->rowCount() > 0; }, 60'000))
            qFatal("The film list did not load");
        image = QImage(screen->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void paint()
    {
        image.fill(Qt::black);
        screen->grid()->viewport()->render(&image);
    }

    tolvek::test::TempAppRoot root;
    QWidget window;
    VodListScreen *screen = nullptr;
    QImage image;
};

} // namespace

static void BM_VodListFirstScreenful(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown;
    int turn = 0;
    for (auto _ : state) {
        shown.screen->state()->setSort(VodSort(++turn % 2));
        shown.paint();
    }
    state.counters["tiles"] = double(shown.screen->grid()->films()->rowCount());
}
BENCHMARK(BM_VodListFirstScreenful)->Unit(benchmark::kMillisecond);

static void BM_VodGridPageScroll(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownScreen shown;
    shown.screen->state()->restNachladen();
    QScrollBar *bar = shown.screen->grid()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.paint();
    }
    state.counters["tiles"] = double(shown.screen->grid()->films()->rowCount());
}
BENCHMARK(BM_VodGridPageScroll)->Unit(benchmark::kMillisecond);
