#include "offscreen_application.h"
#include "shown_live_screen.h"

#include <benchmark/benchmark.h>

#include <map>

// The live screen in a 1280 × 720 window over 100,000 and 1,000,000 channels in 400 categories (shown_live_screen.h):
// from the provider's answers to the first screenful of rows painted, and from a category chosen to its rows painted.

namespace {

QList<tolvek::LiveChannel> liveCatalogue(int count)
{
    static const char *const qualities[] = {" HD", " FHD", "", " SD"};
    QList<tolvek::LiveChannel> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 sender = (qint64(i) * 7919) % count / 3;
        out.append(
            tolvek::LiveChannel({.streamId = i + 1,
                                 .name = QStringLiteral("DE: Sender %1").arg(sender) + QLatin1String(qualities[i % 4]),
                                 .url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i + 1),
                                 .categoryId = QString::number(i % 400)}));
    }
    return out;
}

const QList<tolvek::LiveChannel> &channelsOnScreen(int count)
{
    static std::map<int, QList<tolvek::LiveChannel>> catalogues;
    auto it = catalogues.find(count);
    if (it == catalogues.end())
        it = catalogues.emplace(count, liveCatalogue(count)).first;
    return it->second;
}

} // namespace

using tolvek::bench::ShownLiveScreen;

// A fresh screen each turn: the load (search texts, bundles, the first view) to the first rows painted.
static void BM_LiveListFirstScreenful(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownLiveScreen shown(channelsOnScreen(int(state.range(0))), tolvek::bench::numberedCategories(0, 400));
    int rows = 0;
    for (auto _ : state) {
        shown.open();
        state.PauseTiming();
        rows = shown.rows();
        // The rest of the grouping would run into the next turn.
        shown.waitForLoad();
        shown.close();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LiveListFirstScreenful)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Choosing a category from another one (0), from a category to all channels and back (1), and only the way from a
// category to all channels (2), the way back untimed: to its rows painted. Wall time is the user's wait, CPU time
// the interface thread's.
static void BM_LiveListCategorySwitch(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    ShownLiveScreen shown(channelsOnScreen(int(state.range(0))), tolvek::bench::numberedCategories(0, 400));
    shown.open();
    shown.waitForLoad();
    QList<std::optional<QString>> ids{QStringLiteral("17"), QStringLiteral("18")};
    if (state.range(1) != 0)
        ids[1].reset();
    const auto waehlen = [&](const std::optional<QString> &id) {
        shown.screen->state()->setCategory(id);
        shown.waitForRows();
        shown.paint();
    };
    int turn = 0;
    for (auto _ : state) {
        if (state.range(1) == 2) {
            state.PauseTiming();
            waehlen(ids[0]);
            state.ResumeTiming();
            waehlen(ids[1]);
        } else {
            waehlen(ids[++turn % ids.size()]);
        }
    }
    state.counters["rows"] = double(shown.rows());
}
BENCHMARK(BM_LiveListCategorySwitch)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 2})
    ->Unit(benchmark::kMillisecond);
