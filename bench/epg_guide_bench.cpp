#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "features/live/epg_guide_grid.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

using Guide = tolvek::ProviderResult<QList<tolvek::EpgEntry>>;

// A full day and a half of programmes of 20 to 75 minutes, from before the window to after it.
QCoro::Task<Guide> vollerTag(tolvek::Clock *clock, qint64 id)
{
    QList<tolvek::EpgEntry> entries;
    QDateTime start = clock->now().addSecs(-3 * 3600 - (id % 7) * 300);
    const QDateTime end = clock->now().addSecs(30 * 3600);
    for (int i = 0; start < end; ++i) {
        const QDateTime next = start.addSecs(qint64(20 + (id * 7 + i * 13) % 56) * 60);
        entries.append({QStringLiteral("Programme %1 of channel %2").arg(i).arg(id), start, next, std::nullopt});
        start = next;
    }
    co_return Guide{entries};
}

// The guide of `anzahl` channels on a 1080p screen.
struct Raster
{
    explicit Raster(int anzahl)
    {
        QList<tolvek::LiveChannel> channels;
        channels.reserve(anzahl);
        for (int i = 1; i <= anzahl; ++i)
            channels.append(tolvek::LiveChannel({.streamId = i,
                                                 .name = QStringLiteral("DE: Sender %1 HD").arg(i),
                                                 .url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i)}));
        grid = std::make_unique<tolvek::EpgGuideGrid>(channels, tolvek::EpgGuideWindow::at(scheduler.clock.now()), epg,
                                                      scheduler.clock);
        // The grid reads its texts from the catalogue of its window, as on screen.
        tolvek::setLocalizationScope(grid.get(), QStringLiteral("en"));
        grid->resize(1920, 1000);
        grid->show();
        QCoreApplication::processEvents();
    }

    // One screen further down and an hour on, back to the start at the end, painted once every row has its guide.
    void blaettern()
    {
        QScrollBar *v = grid->verticalScrollBar();
        QScrollBar *h = grid->horizontalScrollBar();
        v->setValue(v->value() + v->pageStep() > v->maximum() ? 0 : v->value() + v->pageStep());
        h->setValue(h->value() + 300 > h->maximum() ? 0 : h->value() + 300);
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    tolvek::test::TempAppRoot root;
    tolvek::test::FakeScheduler scheduler;
    tolvek::Observable<int> revision{0};
    tolvek::EpgVorrat vorrat{&scheduler.clock, &scheduler};
    tolvek::EpgRepository epg{vorrat, revision, &scheduler.clock,
                              [clock = &scheduler.clock](qint64 id) { return vollerTag(clock, id); }};
    std::unique_ptr<tolvek::EpgGuideGrid> grid;
};

} // namespace

// One screen further through a guide of full channels, with the guides of the new rows laid out and every block
// painted; target: under 16 ms a frame.
static void BM_EpgGuideScroll(benchmark::State &state)
{
    Raster raster(int(state.range(0)));
    for (auto _ : state)
        raster.blaettern();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EpgGuideScroll)->Arg(10000)->Unit(benchmark::kMillisecond);
