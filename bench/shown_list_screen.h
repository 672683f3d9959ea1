#pragma once

#include "core/config/app_settings.h"
#include "core/models/vod_category.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/xtream/provider_result.h"
#include "features/shared/katalog_list_state.h"
#include "l10n/app_localizations.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace tolvek::bench {

/// A film or series list screen in a 1280 × 720 window over `items` (all of them in the view of all items, no
/// category), shown once its grid has its first tiles, with the measurements of such a list: from a loaded list to
/// the first screenful of tiles painted (a new sort filters and sorts the whole list, rebuilds the model and paints
/// the view), from a category chosen to its first screenful (the provider's answer comes at once), and scrolling
/// the grid by a page with the whole list built. Long lists are filtered on a worker: a turn waits for its answer,
/// so that the wall time is the user's wait and the CPU time the interface thread's part. Covers are not fetched:
/// the tiles paint their placeholders.
template <class Screen, class Quelle, class Item> struct ShownListScreen
{
    explicit ShownListScreen(const QList<Item> &items) : items(items)
    {
        AppSettings::instance().metadatenAutomatik = false;
        Quelle quelle;
        quelle.categories = []() -> QCoro::Task<ProviderResult<QList<VodCategory>>> { co_return {}; };
        quelle.category = [this](QString id) -> QCoro::Task<ProviderResult<QList<Item>>> {
            co_return {byCategory.value(id)};
        };
        quelle.all = [alle = &items]() -> QCoro::Task<ProviderResult<QList<Item>>> { co_return {*alle}; };
        quelle.refreshAll = [] {};
        window.resize(1280, 720);
        setLocalizationScope(&window, QStringLiteral("en"));
        screen = new Screen(std::move(quelle), Scheduler::system(), Clock::system(), &window);
        screen->resize(window.size());
        window.show();
        waitFor([this] { return screen->grid()->model()->rowCount() > 0; });
        image = QImage(screen->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void paint()
    {
        image.fill(Qt::black);
        screen->grid()->viewport()->render(&image);
    }

    /// Until `done` holds, asked at every rebuild of the list.
    template <class Done> void waitFor(Done done)
    {
        if (done())
            return;
        QEventLoop loop;
        QObject::connect(screen->state(), &KatalogListState::geaendert, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(120'000, &loop, [] { qFatal("The list did not show"); });
        loop.exec();
    }

    /// Until the list shows what was asked for: no category request and no filter under way.
    void waitForList()
    {
        waitFor([this] { return !screen->state()->categoryLoading() && !screen->state()->filtert(); });
    }

    /// Each turn sorts by the next of the first `sorts` sorts and paints.
    void firstScreenfuls(benchmark::State &state, int sorts)
    {
        int turn = 0;
        for (auto _ : state) {
            screen->state()->setSortNr(++turn % sorts);
            waitForList();
            paint();
        }
        state.counters["tiles"] = double(tiles());
    }

    /// Each turn chooses the next of `ids` (none: all items) and paints.
    void categorySwitches(benchmark::State &state, const QList<std::optional<QString>> &ids)
    {
        // What the provider answers for each category.
        for (const Item &item : items)
            byCategory[item.categoryId().value_or(QString())].append(item);
        int turn = 0;
        for (auto _ : state) {
            screen->state()->setCategory(ids[++turn % ids.size()]);
            waitForList();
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

    const QList<Item> &items;
    QHash<QString, QList<Item>> byCategory;
    test::TempAppRoot root;
    QWidget window;
    Screen *screen = nullptr;
    QImage image;
};

} // namespace tolvek::bench
