#pragma once

#include "core/config/app_settings.h"
#include "core/models/vod_category.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/xtream/provider_result.h"
#include "l10n/app_localizations.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace tolvek::bench {

/// A film or series list screen in a 1280 × 720 window over `items` (all of them in the view of all items, no
/// category), shown once its grid has its first tiles, with the two measurements of such a list: from a loaded
/// list to the first screenful of tiles painted (a new sort filters and sorts the whole list, rebuilds the model
/// and paints the view), and scrolling the grid by a page with the whole list built. Covers are not fetched: the
/// tiles paint their placeholders.
template <class Screen, class Quelle, class Item> struct ShownListScreen
{
    explicit ShownListScreen(const QList<Item> &items)
    {
        AppSettings::instance().metadatenAutomatik = false;
        Quelle quelle;
        quelle.categories = []() -> QCoro::Task<ProviderResult<QList<VodCategory>>> { co_return {}; };
        quelle.category = [](QString) -> QCoro::Task<ProviderResult<QList<Item>>> { co_return {}; };
        quelle.all = [alle = &items]() -> QCoro::Task<ProviderResult<QList<Item>>> { co_return {*alle}; };
        quelle.refreshAll = [] {};
        window.resize(1280, 720);
        setLocalizationScope(&window, QStringLiteral("en"));
        screen = new Screen(std::move(quelle), Scheduler::system(), Clock::system(), &window);
        screen->resize(window.size());
        window.show();
        if (!QTest::qWaitFor([this] { return screen->grid()->model()->rowCount() > 0; }, 60'000))
            qFatal("The list did not load");
        image = QImage(screen->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void paint()
    {
        image.fill(Qt::black);
        screen->grid()->viewport()->render(&image);
    }

    /// Each turn sorts by the next of the first `sorts` sorts and paints.
    void firstScreenfuls(benchmark::State &state, int sorts)
    {
        int turn = 0;
        for (auto _ : state) {
            screen->state()->setSortNr(++turn % sorts);
            paint();
        }
        state.counters["tiles"] = double(tiles());
    }

    /// Each turn scrolls a page further, back to the top at the end, and paints.
    void pageScrolls(benchmark::State &state)
    {
        screen->state()->restNachladen();
        QScrollBar *bar = screen->grid()->verticalScrollBar();
        for (auto _ : state) {
            const int next = bar->value() + bar->pageStep();
            bar->setValue(next > bar->maximum() ? 0 : next);
            paint();
        }
        state.counters["tiles"] = double(tiles());
    }

    int tiles() const { return screen->grid()->model()->rowCount(); }

    test::TempAppRoot root;
    QWidget window;
    Screen *screen = nullptr;
    QImage image;
};

} // namespace tolvek::bench
