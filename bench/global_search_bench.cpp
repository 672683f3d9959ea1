#include "offscreen_application.h"

#include "core/search/global_search.h"
#include "core/xtream/xtream_parsers.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using tolvek::GlobalSearch;
using tolvek::ProviderResult;
using tolvek::SearchArea;
using tolvek::VodCategory;
using tolvek::VodItem;

constexpr int kItems = 100'000;

// A film list reply whose names have three or four words from several scripts, as mixed catalogues carry
// them, read by the provider parser so that the films share one arena as they do in the application.
QList<VodItem> films()
{
    static const char16_t *const words[] = {
        u"Die",     u"Nacht",  u"der",      u"Sterne",  u"Mann",   u"ohne",    u"Namen",    u"Das",
        u"Boot",    u"Haus",   u"am",       u"See",     u"Krieg",  u"Frieden", u"Rückkehr", u"Jäger",
        u"Stadt",   u"Meer",   u"König",    u"Tal",     u"Ночь",   u"Звёзды",  u"Город",    u"Море",
        u"Война",   u"Мир",    u"Οδύσσεια", u"Θάλασσα", u"Νύχτα",  u"ΠΟΛΗ",    u"الليل",    u"البحر",
        u"المدينة", u"Dark",   u"Star",     u"Night",   u"City",   u"of",      u"the",      u"Lost",
        u"River",   u"Moon",   u"Fire",     u"Ice",     u"Gold",   u"Road",    u"Dream",    u"Storm",
        u"Winter",  u"Summer", u"Queen",    u"King",    u"Last",   u"First",   u"Secret",   u"Garden",
        u"Ghost",   u"Hunter", u"Blood",    u"Stone",   u"Silver", u"Shadow",  u"Wolf",     u"Eagle"};
    constexpr int wordCount = int(std::size(words));
    QRandomGenerator random(7);
    nlohmann::json reply = nlohmann::json::array();
    for (int i = 0; i < kItems; ++i) {
        QString name;
        const int count = 3 + int(random.bounded(2));
        for (int w = 0; w < count; ++w) {
            if (w)
                name += QLatin1Char(' ');
            name += QString::fromUtf16(words[random.bounded(wordCount)]);
        }
        if (i % 5 == 0)
            name += QStringLiteral(" %1").arg(i % 7 + 2);
        reply.push_back({{"name", name.toStdString()},
                         {"stream_id", i + 1},
                         {"stream_icon", "https://img.example/p/" + std::to_string(i + 1) + ".jpg"},
                         {"category_id", std::to_string(200 + i % 80)},
                         {"container_extension", "mkv"}});
    }
    tolvek::ParseJob job{QByteArray::fromStdString(reply.dump()), QStringLiteral("http://provider.example"),
                         QStringLiteral("nutzer"), QStringLiteral("geheim")};
    return tolvek::parseVodList(std::move(job)).value;
}

GlobalSearch &search()
{
    static const QList<VodItem> list = films();
    static GlobalSearch instance([] {
        GlobalSearch::Sources sources;
        sources.films = []() -> QCoro::Task<ProviderResult<QList<VodItem>>> {
            co_return ProviderResult<QList<VodItem>>{list};
        };
        sources.categories = [](QString) -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
            QList<VodCategory> categories;
            for (int c = 200; c < 280; ++c)
                categories.append({QString::number(c), QStringLiteral("Kategorie %1").arg(c)});
            co_return ProviderResult<QList<VodCategory>>{categories};
        };
        return sources;
    }());
    return instance;
}

void runQuery(benchmark::State &state, const QString &query)
{
    tolvek::bench::ensureApplication();
    GlobalSearch &memoised = search();
    (void)QCoro::waitFor(memoised.search(SearchArea::vod, query)); // warms the memos
    qsizetype hits = 0;
    for (auto _ : state) {
        const auto result = QCoro::waitFor(memoised.search(SearchArea::vod, query));
        hits = result.value.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}

} // namespace

// A word typed out over 10⁵ films, with the list, its folded names and the category names warm.
static void BM_GlobalSearchWord(benchmark::State &state)
{
    runQuery(state, QStringLiteral("nacht der"));
}
BENCHMARK(BM_GlobalSearchWord)->Unit(benchmark::kMillisecond);

// The first query the screen sends: two letters, which match far more films.
static void BM_GlobalSearchTwoLetters(benchmark::State &state)
{
    runQuery(state, QStringLiteral("ni"));
}
BENCHMARK(BM_GlobalSearchTwoLetters)->Unit(benchmark::kMillisecond);

// Another script: a Cyrillic word in upper case.
static void BM_GlobalSearchCyrillic(benchmark::State &state)
{
    runQuery(state, QStringLiteral("НОЧЬ"));
}
BENCHMARK(BM_GlobalSearchCyrillic)->Unit(benchmark::kMillisecond);

// The first query after the search area was opened: the film names are folded and sorted again.
static void BM_GlobalSearchFirstQuery(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    GlobalSearch &memoised = search();
    for (auto _ : state) {
        memoised.forget();
        benchmark::DoNotOptimize(QCoro::waitFor(memoised.search(SearchArea::vod, QStringLiteral("nacht der"))));
    }
}
BENCHMARK(BM_GlobalSearchFirstQuery)->Unit(benchmark::kMillisecond);
