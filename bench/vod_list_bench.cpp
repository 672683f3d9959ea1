#include "core/config/app_settings.h"
#include "core/xtream/xtream_parsers.h"
#include "features/vod/vod_list_state.h"
#include "features/vod/vod_source_list.h"
#include "offscreen_application.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QTest>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

// The film list's filtering and sorting over a large provider's catalogue, as the screen asks for it on every
// rebuild. A new key (another category, search text, sort or view) filters and sorts the whole list; the same key
// answers the kept result. The lower-cased names and their order are worked out on a worker thread when a list
// arrives (BM_VodSourceListKeys, never on the interface thread).

namespace {

using tolvek::ProviderResult;
using tolvek::VodCategory;
using tolvek::VodItem;
using tolvek::VodListState;
using tolvek::VodSort;

constexpr int kFilms = 100'000;

/// Films with names of two to four words from several scripts, years, added dates and 80 categories, read by the
/// provider parser so that they share one arena as in the application.
QList<VodItem> films()
{
    static const char16_t *const words[] = {
        u"Die",  u"Nacht", u"der",   u"Sterne", u"Mann",  u"Rückkehr", u"Jäger", u"König",  u"Ночь",  u"Город",
        u"Море", u"ΠΟΛΗ",  u"Νύχτα", u"الليل",  u"Dark",  u"Star",     u"Night", u"City",   u"Lost",  u"River",
        u"Moon", u"Fire",  u"Ice",   u"Gold",   u"Storm", u"Winter",   u"Queen", u"Secret", u"Ghost", u"Wolf"};
    QRandomGenerator random(11);
    nlohmann::json reply = nlohmann::json::array();
    for (int i = 0; i < kFilms; ++i) {
        QString name;
        const int count = 2 + int(random.bounded(3));
        for (int w = 0; w < count; ++w)
            name += (w ? QStringLiteral(" ") : QString()) +
                    QString::fromUtf16(words[random.bounded(int(std::size(words)))]);
        reply.push_back({{"name", (name + QStringLiteral(" (%1)").arg(1950 + i % 75)).toStdString()},
                         {"stream_id", i + 1},
                         {"added", std::to_string(1'600'000'000 + int(random.bounded(100'000'000)))},
                         {"category_id", std::to_string(200 + i % 80)},
                         {"container_extension", "mkv"}});
    }
    tolvek::ParseJob job{QByteArray::fromStdString(reply.dump()), QStringLiteral("http://provider.example"),
                         QStringLiteral("nutzer"), QStringLiteral("geheim")};
    return tolvek::parseVodList(std::move(job)).value;
}

const QList<VodItem> &catalogue()
{
    static const QList<VodItem> list = films();
    return list;
}

/// A film list state whose load has brought the whole catalogue as all films.
struct LoadedState
{
    LoadedState()
    {
        tolvek::VodQuelle quelle;
        quelle.categories = []() -> QCoro::Task<ProviderResult<QList<VodCategory>>> { co_return {}; };
        quelle.category = [](QString) -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return {}; };
        quelle.all = []() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return {catalogue()}; };
        quelle.refreshAll = [] {};
        // No film-data lookups from here.
        tolvek::AppSettings::instance().metadatenAutomatik = false;
        state = std::make_unique<VodListState>(std::move(quelle));
        QCoro::waitFor(state->load());
    }

    tolvek::test::TempAppRoot root;
    std::unique_ptr<VodListState> state;
};

} // namespace

static void BM_VodSourceListKeys(benchmark::State &state)
{
    const QList<VodItem> &list = catalogue();
    for (auto _ : state) {
        tolvek::VodSourceList keyed(list);
        benchmark::DoNotOptimize(keyed.byName().data());
    }
}
BENCHMARK(BM_VodSourceListKeys)->Unit(benchmark::kMillisecond);

// Arguments: the sort index; with 3 a search text in alphabetical order.
static void BM_VodListNewKey(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    LoadedState loaded;
    VodListState &list = *loaded.state;
    if (state.range(0) < 3)
        list.setSort(VodSort(state.range(0)));
    else
        list.setSearch(QStringLiteral("nacht"));
    for (auto _ : state) {
        list.invalidateView();
        benchmark::DoNotOptimize(list.visibleItems().data());
    }
    state.counters["shown"] = double(list.visibleItems().size());
}
BENCHMARK(BM_VodListNewKey)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

static void BM_VodListCachedKey(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    LoadedState loaded;
    VodListState &list = *loaded.state;
    list.visibleItems();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.visibleItems().data());
}
BENCHMARK(BM_VodListCachedKey)->Unit(benchmark::kMicrosecond);
