#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/metadata/anbieter_zaehler.h"
#include "core/xtream/provider_seams.h"
#include "core/xtream/xtream_client.h"
#include "features/live/epg_guide_grid.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/fake_scheduler.h"
#include "support/ganzer_weg_programm.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

using Guide = tolvek::ProviderResult<QList<tolvek::EpgEntry>>;

// A full day and a half of programmes of 20 to 75 minutes, from before the window to after it.
QCoro::Task<Guide> vollerTag(tolvek::Clock *clock, qint64 id)
{
    QList<tolvek::EpgEntry> entries;
    qint64 start = clock->nowMs() - (3 * 3600 + (id % 7) * 300) * 1000;
    const qint64 end = clock->nowMs() + 30 * 3600 * 1000;
    for (int i = 0; start < end; ++i) {
        const qint64 next = start + qint64(20 + (id * 7 + i * 13) % 56) * 60'000;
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

    // One screen further down and an hour on, back to the start at the end. The event loop delivers the guides of
    // the new rows and paints the frame the viewer sees; `nochmalMalen` paints the same frame a second time, as the
    // benchmark did before, to compare with older figures.
    void blaettern(bool nochmalMalen)
    {
        QScrollBar *v = grid->verticalScrollBar();
        QScrollBar *h = grid->horizontalScrollBar();
        v->setValue(v->value() + v->pageStep() > v->maximum() ? 0 : v->value() + v->pageStep());
        h->setValue(h->value() + 300 > h->maximum() ? 0 : h->value() + 300);
        QCoreApplication::processEvents();
        if (nochmalMalen)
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

// Counts the frames painted in a widget, to show that each step was painted.
struct MalZaehler : QObject
{
    explicit MalZaehler(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++anzahl;
        return false;
    }
    qint64 anzahl = 0;
};

} // namespace

// One screen further through a guide of full channels, with the guides of the new rows laid out and every block
// painted once, as the viewer sees it; target: under 16 ms a frame. The second argument 1 paints every step twice.
static void BM_EpgGuideScroll(benchmark::State &state)
{
    Raster raster(int(state.range(0)));
    const bool nochmalMalen = state.range(1) != 0;
    MalZaehler malZaehler(raster.grid->viewport());
    for (auto _ : state)
        raster.blaettern(nochmalMalen);
    state.SetItemsProcessed(state.iterations());
    state.counters["paints_per_step"] = double(malZaehler.anzahl) / double(state.iterations());
}
BENCHMARK(BM_EpgGuideScroll)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

namespace {

// Each row's guide asked of the loopback provider through the facade, as the guide does without a test's fetcher.
QCoro::Task<Guide> vomAnbieter(tolvek::XtreamConfig config, qint64 id)
{
    const tolvek::XtreamClient client(std::move(config));
    co_return co_await client.getShortEpg(id, 60);
}

} // namespace

// The guide's first screenful on a 1080p screen, from its opening until every row in view shows its programmes, each
// fetched from a loopback provider through the facade: with the plain gate (0) and with the request gate (1), which
// spaces the player-API requests 250 ms apart.
static void BM_EpgGuideFirstScreenFromProvider(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::GanzerWegAnbieter anbieter(QByteArray(), 1, 1000);
    if (!anbieter.start()) {
        state.SkipWithError("no loopback port");
        return;
    }
    const tolvek::XtreamConfig config{.baseUrl = anbieter.baseUrl(),
                                      .username = tolvek::test::kGanzerWegNutzer,
                                      .password = tolvek::test::kGanzerWegPasswort};
    QList<tolvek::LiveChannel> channels;
    for (int i = 1; i <= 1000; ++i)
        channels.append(tolvek::LiveChannel({.streamId = i, .name = QStringLiteral("DE: Sender %1 HD").arg(i)}));
    int rows = 0;
    for (auto _ : state) {
        tolvek::test::TempAppRoot root;
        tolvek::ProviderRequestGate::install(state.range(0) ? std::make_shared<tolvek::AnbieterZaehler>() : nullptr);
        tolvek::test::FakeScheduler scheduler;
        // The provider's programmes lie around the real time.
        scheduler.clock.setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        tolvek::Observable<int> revision{0};
        tolvek::EpgVorrat vorrat{&scheduler.clock, &scheduler};
        tolvek::EpgRepository epg{vorrat, revision, &scheduler.clock,
                                  [config](qint64 id) { return vomAnbieter(config, id); }};
        tolvek::EpgGuideGrid grid(channels, tolvek::EpgGuideWindow::at(scheduler.clock.now()), epg, scheduler.clock);
        tolvek::setLocalizationScope(&grid, QStringLiteral("en"));
        grid.resize(1920, 1000);
        const int rowHeight = tolvek::EpgGuideWindow::kRowHeight;
        rows = (grid.rowsArea().height() + rowHeight - 1) / rowHeight;
        QElapsedTimer timer;
        timer.start();
        grid.show();
        const bool filled = QTest::qWaitFor(
            [&] {
                for (int row = 0; row < rows; ++row)
                    if (!grid.blocks(row))
                        return false;
                return true;
            },
            60'000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!filled)
            state.SkipWithError("the first screenful did not fill within a minute");
    }
    tolvek::ProviderRequestGate::install(nullptr);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_EpgGuideFirstScreenFromProvider)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
