#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "features/live/live_channel_list.h"
#include "features/live/varianten_index.h"
#include "offscreen_application.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

using Guide = tolvek::ProviderResult<QList<tolvek::EpgEntry>>;

// A provider's catalogue: channels in two or three qualities, spread over 400 categories, some adult ones.
QList<tolvek::LiveChannel> senderKatalog(int count)
{
    static const char *const qualitaeten[] = {" HD", " FHD", "", " SD"};
    QList<tolvek::LiveChannel> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(
            tolvek::LiveChannel({.streamId = i + 1,
                                 .name = QStringLiteral("DE: Sender %1").arg(i / 3) + QLatin1String(qualitaeten[i % 4]),
                                 .url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i + 1),
                                 .categoryId = QString::number(i % 400)}));
    return out;
}

tolvek::LiveFilter filter()
{
    tolvek::LiveFilter f;
    f.hidden = {QStringLiteral("7"), QStringLiteral("8")};
    f.adultCategoryIds = {QStringLiteral("399")};
    for (qint64 id = 1; id <= 100'000; id += 97)
        f.favoriten.insert(id);
    return f;
}

// The changes a user makes one after another: a query typed, a category, the favourites view, back to all.
void wechsel(benchmark::State &state, bool buendel)
{
    tolvek::LiveRows rows;
    rows.neu(senderKatalog(int(state.range(0))));
    QList<tolvek::LiveFilter> folge(4, filter());
    folge[0].query = QStringLiteral("sender 12");
    folge[1].kategorie = QStringLiteral("17");
    folge[2].favArt = tolvek::FavArt::normal;
    // The bundles of both base sets are built once per load, before the first change.
    for (const tolvek::LiveFilter &f : folge)
        rows.rows(f, buendel);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows.rows(folge[i++ % folge.size()], buendel));
}

QCoro::Task<Guide> leer(qint64)
{
    co_return Guide{QList<tolvek::EpgEntry>{}};
}

} // namespace

// One change of query, category or favourites view over 10^5 channels; target: under 30 ms.
static void BM_LiveRowsPlain(benchmark::State &state)
{
    wechsel(state, false);
}
BENCHMARK(BM_LiveRowsPlain)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_LiveRowsBundled(benchmark::State &state)
{
    wechsel(state, true);
}
BENCHMARK(BM_LiveRowsBundled)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing a query key by key over 10^5 channels in the all view ("s", "se", ... "sender 12", then again from "s");
// per key, target: under 16 ms.
static void BM_LiveRowsTyping(benchmark::State &state)
{
    const bool buendel = state.range(1) != 0;
    tolvek::LiveRows rows;
    rows.neu(senderKatalog(int(state.range(0))));
    const QString text = QStringLiteral("sender 12");
    tolvek::LiveFilter f = filter();
    rows.rows(f, buendel);
    qsizetype i = 0;
    for (auto _ : state) {
        f.query = text.left(1 + i++ % text.size());
        benchmark::DoNotOptimize(rows.rows(f, buendel));
    }
}
BENCHMARK(BM_LiveRowsTyping)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// A star set and taken again in the all view over 10^5 channels; target: under 16 ms.
static void BM_LiveRowsStar(benchmark::State &state)
{
    const bool buendel = state.range(1) != 0;
    tolvek::LiveRows rows;
    rows.neu(senderKatalog(int(state.range(0))));
    tolvek::LiveFilter f = filter();
    rows.rows(f, buendel);
    qint64 stern = 2;
    for (auto _ : state) {
        if (!f.favoriten.remove(stern))
            f.favoriten.insert(stern);
        benchmark::DoNotOptimize(rows.rows(f, buendel));
    }
}
BENCHMARK(BM_LiveRowsStar)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// The list of 10^5 rows paged one screen on and painted by its delegate; target: a screenful within one frame.
static void BM_LiveListPage(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    tolvek::test::TempAppRoot root;
    tolvek::test::FakeScheduler scheduler;
    tolvek::Observable<int> revision{0};
    tolvek::EpgVorrat vorrat{&scheduler.clock, &scheduler};
    tolvek::EpgRepository epg{vorrat, revision, &scheduler.clock, [](qint64 id) { return leer(id); }};
    tolvek::LiveRows rows;
    rows.neu(senderKatalog(int(state.range(0))));
    tolvek::LiveChannelList list(epg, scheduler, scheduler.clock);
    list.channels()->setRows(rows.rows(filter(), true));
    list.resize(520, 1080);
    list.show();
    QCoreApplication::processEvents();
    QScrollBar *leiste = list.verticalScrollBar();
    for (auto _ : state) {
        const int naechste = leiste->value() + leiste->pageStep();
        leiste->setValue(naechste > leiste->maximum() ? 0 : naechste);
        list.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * (1080 / tolvek::LiveChannelDelegate::kZeilenHoehe));
}
BENCHMARK(BM_LiveListPage)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a load of 10^5 channels prepares before the list shows: the variants index with its quality keys, the search
// texts and the bundles, then the first view; with and without hidden categories (without them both base sets are
// the same), and a list whose every channel is a programme of its own.
static void BM_LiveLoadPreparation(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    QList<tolvek::LiveChannel> alle = senderKatalog(int(state.range(0)));
    if (state.range(2) != 0) {
        for (qsizetype i = 0; i < alle.size(); ++i)
            alle[i] = tolvek::LiveChannel({.streamId = i + 1,
                                           .name = QStringLiteral("Kanal %1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                           .url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i + 1),
                                           .categoryId = QString::number(i % 400)});
    }
    tolvek::LiveFilter f = filter();
    if (state.range(1) == 0)
        f.hidden.clear();
    for (auto _ : state) {
        tolvek::LiveRows rows;
        rows.neu(alle);
        // As the screen does: the keys first, for the grouping and the index.
        const tolvek::TextReihe keys = tolvek::VariantenIndex::schluesselMachen(rows.all()).result();
        const std::shared_ptr<const tolvek::VariantenIndex> index =
            QCoro::waitFor(tolvek::VariantenIndex::fuer(rows.all(), keys));
        QFuture<tolvek::LiveRows::Vorarbeit> vorarbeit = rows.vorbereiten(f, keys);
        rows.uebernehmen(vorarbeit.takeResult());
        benchmark::DoNotOptimize(rows.rows(f, true));
    }
}
BENCHMARK(BM_LiveLoadPreparation)
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
