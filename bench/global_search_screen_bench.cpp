#include "features/search/global_search_screen.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

using tolvek::GlobalSearch;
using tolvek::GlobalSearchScreen;
using tolvek::GlobalSearchUmgebung;
using tolvek::LiveChannel;
using tolvek::ProviderResult;
using tolvek::SearchArea;
using tolvek::SearchHit;
using tolvek::SeriesItem;
using tolvek::VodCategory;
using tolvek::VodItem;

constexpr int kEintraege = 100'000;

// Names of three or four words from a small vocabulary, so that two letters match a large share of them.
QString zufallsName(QRandomGenerator &random)
{
    static const char16_t *const words[] = {u"Die",   u"Nacht",  u"der",   u"Sterne", u"Mann",  u"ohne",  u"Namen",
                                            u"Stadt", u"Meer",   u"König", u"Tal",    u"Ночь",  u"Город", u"Dark",
                                            u"Star",  u"Night",  u"City",  u"Lost",   u"River", u"Moon",  u"Fire",
                                            u"Ice",   u"Winter", u"Queen", u"Secret", u"Ghost", u"Wolf",  u"Eagle"};
    QString out;
    const int count = 3 + int(random.bounded(2));
    for (int w = 0; w < count; ++w) {
        if (w)
            out += QLatin1Char(' ');
        out += QString::fromUtf16(words[random.bounded(int(std::size(words)))]);
    }
    return out;
}

template <typename Item> QList<Item> liste(quint32 seed, const std::function<Item(int, const QString &)> &machen)
{
    QRandomGenerator random(seed);
    QList<Item> items;
    items.reserve(kEintraege);
    for (int i = 0; i < kEintraege; ++i)
        items.append(machen(i, zufallsName(random)));
    return items;
}

// 10⁵ films, series and live channels, with their categories, made once: the search keeps them as the application's
// libraries do.
GlobalSearch &katalog()
{
    static const QList<VodItem> filme = liste<VodItem>(7, [](int i, const QString &titel) {
        VodItem::Fields f;
        f.streamId = i + 1;
        f.title = titel;
        f.categoryId = QString::number(200 + i % 80);
        f.icon = QStringLiteral("https://img.example/p/%1.jpg").arg(i + 1);
        return VodItem(f);
    });
    static const QList<SeriesItem> serien = liste<SeriesItem>(11, [](int i, const QString &titel) {
        SeriesItem::Fields f;
        f.seriesId = i + 1;
        f.title = titel;
        f.categoryId = QString::number(300 + i % 80);
        return SeriesItem(f);
    });
    static const QList<LiveChannel> sender = liste<LiveChannel>(13, [](int i, const QString &titel) {
        LiveChannel::Fields f;
        f.streamId = i + 1;
        f.name = titel;
        f.categoryId = QString::number(400 + i % 80);
        return LiveChannel(f);
    });
    static GlobalSearch instance([] {
        GlobalSearch::Sources sources;
        sources.films = []() -> QCoro::Task<ProviderResult<QList<VodItem>>> {
            co_return ProviderResult<QList<VodItem>>{filme};
        };
        sources.series = []() -> QCoro::Task<ProviderResult<QList<SeriesItem>>> {
            co_return ProviderResult<QList<SeriesItem>>{serien};
        };
        sources.liveStreams = []() -> QCoro::Task<ProviderResult<QList<LiveChannel>>> {
            co_return ProviderResult<QList<LiveChannel>>{sender};
        };
        sources.categories = [](QString) -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
            QList<VodCategory> kategorien;
            for (int c = 200; c < 480; ++c)
                kategorien.append({QString::number(c), QStringLiteral("Kategorie %1").arg(c)});
            co_return ProviderResult<QList<VodCategory>>{kategorien};
        };
        return sources;
    }());
    return instance;
}

// The screen over the catalogue; the library, broadcaster and recording areas answer nothing at once.
struct Seite
{
    explicit Seite(tolvek::GlobalSearchState::Suche suche)
    {
        tolvek::setLocalizationScope(&fenster, QStringLiteral("en"));
        GlobalSearchUmgebung umgebung;
        umgebung.suche = std::move(suche);
        umgebung.vergessen = [] {};
        seite = new GlobalSearchScreen(std::move(umgebung), &fenster);
        seite->setGeometry(0, 0, 1280, 720);
        fenster.resize(1280, 720);
        fenster.show();
        QCoreApplication::processEvents();
    }

    // From the end of the debounce to the rows painted; the longest single turn of the event loop meanwhile.
    qint64 suchen(const QString &text, qint64 &laengsterTurnUs)
    {
        QElapsedTimer zeit;
        zeit.start();
        seite->state().starten(text);
        QElapsedTimer turn;
        while (!seite->state().offen().isEmpty()) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            laengsterTurnUs = std::max(laengsterTurnUs, turn.nsecsElapsed() / 1000);
            // Leaves the cores to the search's workers between the turns.
            QThread::yieldCurrentThread();
        }
        turn.start();
        seite->ergebnisse()->viewport()->repaint();
        laengsterTurnUs = std::max(laengsterTurnUs, turn.nsecsElapsed() / 1000);
        return zeit.nsecsElapsed();
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    QWidget fenster;
    GlobalSearchScreen *seite;
};

QCoro::Task<ProviderResult<QList<SearchHit>>> imKatalog(SearchArea bereich, QString text)
{
    if (bereich != SearchArea::vod && bereich != SearchArea::series && bereich != SearchArea::live)
        co_return ProviderResult<QList<SearchHit>>{};
    QCoro::Task<ProviderResult<QList<SearchHit>>> frage = katalog().search(bereich, std::move(text));
    co_return co_await std::move(frage);
}

} // namespace

// A two-letter query over 10⁵ films, 10⁵ series and 10⁵ live channels, the lists warm: the search's own work and
// the screen's (six answers, at most 50 rows per area, the painted rows) together; target: under 100 ms, no turn of
// the event loop longer than a frame.
static void BM_GlobalSearchScreenTwoLetters(benchmark::State &state)
{
    Seite s(imKatalog);
    qint64 laengster = 0;
    (void)s.suchen(QStringLiteral("ni"), laengster); // warms the lists and their folded names
    laengster = 0;
    for (auto _ : state) {
        const qint64 ns = s.suchen(QStringLiteral("ni"), laengster);
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["longest_turn_ms"] = double(laengster) / 1000;
    state.counters["rows"] = s.seite->ergebnisse()->model()->rowCount();
}
BENCHMARK(BM_GlobalSearchScreenTwoLetters)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same three searches without the screen, side by side as the screen starts them: the search's own share.
static void BM_GlobalSearchThreeAreasTwoLetters(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    GlobalSearch &g = katalog();
    for (const SearchArea bereich : {SearchArea::vod, SearchArea::series, SearchArea::live})
        (void)QCoro::waitFor(g.search(bereich, QStringLiteral("ni")));
    for (auto _ : state)
        for (const SearchArea bereich : {SearchArea::vod, SearchArea::series, SearchArea::live})
            benchmark::DoNotOptimize(QCoro::waitFor(g.search(bereich, QStringLiteral("ni"))));
}
BENCHMARK(BM_GlobalSearchThreeAreasTwoLetters)->Unit(benchmark::kMillisecond);

// The screen's share alone: the same answers handed over at once (computed before), from the start to the rows
// painted.
static void BM_GlobalSearchScreenOnlyTwoLetters(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    auto antworten = std::make_shared<QMap<SearchArea, ProviderResult<QList<SearchHit>>>>();
    for (const SearchArea bereich : tolvek::GlobalSearchState::kBereiche)
        antworten->insert(bereich, QCoro::waitFor(imKatalog(bereich, QStringLiteral("ni"))));
    Seite s([antworten](SearchArea bereich, QString) -> QCoro::Task<ProviderResult<QList<SearchHit>>> {
        co_return antworten->value(bereich);
    });
    qint64 laengster = 0;
    for (auto _ : state) {
        const qint64 ns = s.suchen(QStringLiteral("ni"), laengster);
        state.SetIterationTime(double(ns) / 1e9);
    }
    qsizetype treffer = 0;
    for (const auto &antwort : std::as_const(*antworten))
        treffer += antwort.value.size();
    state.counters["hits"] = double(treffer);
    state.counters["longest_turn_ms"] = double(laengster) / 1000;
}
BENCHMARK(BM_GlobalSearchScreenOnlyTwoLetters)->UseManualTime()->Unit(benchmark::kMillisecond);
