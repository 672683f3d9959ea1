#include "features/search/global_search_screen.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "thread_zeit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

namespace {

using tolvek::GlobalSearch;
using tolvek::GlobalSearchScreen;
using tolvek::GlobalSearchState;
using tolvek::GlobalSearchUmgebung;
using tolvek::LiveChannel;
using tolvek::ProviderResult;
using tolvek::SearchArea;
using tolvek::SearchHit;
using tolvek::SeriesItem;
using tolvek::VodCategory;
using tolvek::VodItem;
using tolvek::bench::threadZeitNs;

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

template <typename Item>
QList<Item> liste(int eintraege, quint32 seed, const std::function<Item(int, const QString &)> &machen)
{
    QRandomGenerator random(seed);
    QList<Item> items;
    items.reserve(eintraege);
    for (int i = 0; i < eintraege; ++i)
        items.append(machen(i, zufallsName(random)));
    return items;
}

// As many films, series and live channels, with their categories: the search keeps them as the application's
// libraries do.
struct Katalog
{
    explicit Katalog(int eintraege)
        : filme(liste<VodItem>(eintraege, 7,
                               [](int i, const QString &titel) {
                                   VodItem::Fields f;
                                   f.streamId = i + 1;
                                   f.title = titel;
                                   f.categoryId = QString::number(200 + i % 80);
                                   f.icon = QStringLiteral("https://img.example/p/%1.jpg").arg(i + 1);
                                   return VodItem(f);
                               })),
          serien(liste<SeriesItem>(eintraege, 11,
                                   [](int i, const QString &titel) {
                                       SeriesItem::Fields f;
                                       f.seriesId = i + 1;
                                       f.title = titel;
                                       f.categoryId = QString::number(300 + i % 80);
                                       return SeriesItem(f);
                                   })),
          sender(liste<LiveChannel>(eintraege, 13,
                                    [](int i, const QString &titel) {
                                        LiveChannel::Fields f;
                                        f.streamId = i + 1;
                                        f.name = titel;
                                        f.categoryId = QString::number(400 + i % 80);
                                        return LiveChannel(f);
                                    })),
          suche([this] {
              GlobalSearch::Sources sources;
              sources.films = [this]() -> QCoro::Task<ProviderResult<QList<VodItem>>> {
                  co_return ProviderResult<QList<VodItem>>{filme};
              };
              sources.series = [this]() -> QCoro::Task<ProviderResult<QList<SeriesItem>>> {
                  co_return ProviderResult<QList<SeriesItem>>{serien};
              };
              sources.liveStreams = [this]() -> QCoro::Task<ProviderResult<QList<LiveChannel>>> {
                  co_return ProviderResult<QList<LiveChannel>>{sender};
              };
              sources.categories = [](QString) -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
                  QList<VodCategory> kategorien;
                  for (int c = 200; c < 480; ++c)
                      kategorien.append({QString::number(c), QStringLiteral("Kategorie %1").arg(c)});
                  co_return ProviderResult<QList<VodCategory>>{kategorien};
              };
              return sources;
          }())
    {}

    const QList<VodItem> filme;
    const QList<SeriesItem> serien;
    const QList<LiveChannel> sender;
    GlobalSearch suche;
};

// The search over `eintraege` items per area, made on first use; one catalogue at a time, as those of 10⁶ items are
// large.
GlobalSearch &katalog(int eintraege)
{
    static std::unique_ptr<Katalog> aktuell;
    static int groesse = 0;
    if (!aktuell || groesse != eintraege) {
        aktuell.reset();
        aktuell = std::make_unique<Katalog>(eintraege);
        groesse = eintraege;
    }
    return aktuell->suche;
}

// The screen over the catalogue; the library, broadcaster and recording areas answer nothing at once.
struct Seite
{
    explicit Seite(GlobalSearchState::Suche suche)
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

    struct Messung
    {
        qint64 wandNs = 0;
        qint64 threadNs = 0;
    };

    // From the end of the debounce to the rows painted: the time that passed and the interface thread's share of it;
    // the longest single turn of the event loop meanwhile, in the thread's own time. Between the turns the thread
    // sleeps until the workers' answers arrive, as the application's event loop does.
    Messung suchen(const QString &text, qint64 &laengsterTurnNs)
    {
        QElapsedTimer zeit;
        zeit.start();
        const qint64 threadAnfang = threadZeitNs();
        seite->state().starten(text);
        laengsterTurnNs = std::max(laengsterTurnNs, threadZeitNs() - threadAnfang);
        while (!seite->state().offen().isEmpty()) {
            const qint64 turn = threadZeitNs();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            laengsterTurnNs = std::max(laengsterTurnNs, threadZeitNs() - turn);
        }
        // The last answer's rows painted now: what the event loop would paint for it next, once.
        const qint64 turn = threadZeitNs();
        seite->ergebnisse()->viewport()->repaint();
        laengsterTurnNs = std::max(laengsterTurnNs, threadZeitNs() - turn);
        return {zeit.nsecsElapsed(), threadZeitNs() - threadAnfang};
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    QWidget fenster;
    GlobalSearchScreen *seite;
};

GlobalSearchState::Suche imKatalog(int eintraege)
{
    return [eintraege](SearchArea bereich, QString text) -> QCoro::Task<ProviderResult<QList<SearchHit>>> {
        if (bereich != SearchArea::vod && bereich != SearchArea::series && bereich != SearchArea::live)
            co_return ProviderResult<QList<SearchHit>>{};
        QCoro::Task<ProviderResult<QList<SearchHit>>> frage = katalog(eintraege).search(bereich, std::move(text));
        co_return co_await std::move(frage);
    };
}

} // namespace

// A two-letter query over as many films, series and live channels as the argument says, the lists warm: the search's
// own work and the screen's (six answers, at most 50 rows per area, the painted rows) together. Targets: the whole
// under 100 ms, the interface thread's share (ui_thread_ms) within a frame, 16 ms, and no turn of the event loop
// longer than a frame.
static void BM_GlobalSearchScreenTwoLetters(benchmark::State &state)
{
    const int eintraege = int(state.range(0));
    Seite s(imKatalog(eintraege));
    qint64 laengster = 0;
    (void)s.suchen(QStringLiteral("ni"), laengster); // warms the lists and their folded names
    laengster = 0;
    qint64 threadNs = 0;
    for (auto _ : state) {
        const Seite::Messung m = s.suchen(QStringLiteral("ni"), laengster);
        threadNs += m.threadNs;
        state.SetIterationTime(double(m.wandNs) / 1e9);
    }
    state.counters["ui_thread_ms"] = double(threadNs) / 1e6 / double(state.iterations());
    state.counters["longest_turn_ms"] = double(laengster) / 1e6;
    state.counters["rows"] = s.seite->ergebnisse()->model()->rowCount();
}
BENCHMARK(BM_GlobalSearchScreenTwoLetters)
    ->Arg(kEintraege)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same three searches without the screen, one after the other: the search's own share, on the workers.
static void BM_GlobalSearchThreeAreasTwoLetters(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    GlobalSearch &g = katalog(int(state.range(0)));
    for (const SearchArea bereich : {SearchArea::vod, SearchArea::series, SearchArea::live})
        (void)QCoro::waitFor(g.search(bereich, QStringLiteral("ni")));
    for (auto _ : state)
        for (const SearchArea bereich : {SearchArea::vod, SearchArea::series, SearchArea::live})
            benchmark::DoNotOptimize(QCoro::waitFor(g.search(bereich, QStringLiteral("ni"))));
}
BENCHMARK(BM_GlobalSearchThreeAreasTwoLetters)->Arg(kEintraege)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The screen's share alone: the same answers handed over at once (computed before), from the start to the rows
// painted.
static void BM_GlobalSearchScreenOnlyTwoLetters(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    auto antworten = std::make_shared<QMap<SearchArea, ProviderResult<QList<SearchHit>>>>();
    const GlobalSearchState::Suche suche = imKatalog(kEintraege);
    for (const SearchArea bereich : GlobalSearchState::kBereiche)
        antworten->insert(bereich, QCoro::waitFor(suche(bereich, QStringLiteral("ni"))));
    Seite s([antworten](SearchArea bereich, QString) -> QCoro::Task<ProviderResult<QList<SearchHit>>> {
        co_return antworten->value(bereich);
    });
    qint64 laengster = 0;
    qint64 threadNs = 0;
    for (auto _ : state) {
        const Seite::Messung m = s.suchen(QStringLiteral("ni"), laengster);
        threadNs += m.threadNs;
        state.SetIterationTime(double(m.wandNs) / 1e9);
    }
    qsizetype treffer = 0;
    for (const auto &antwort : std::as_const(*antworten))
        treffer += antwort.value.size();
    state.counters["hits"] = double(treffer);
    state.counters["ui_thread_ms"] = double(threadNs) / 1e6 / double(state.iterations());
    state.counters["longest_turn_ms"] = double(laengster) / 1e6;
}
BENCHMARK(BM_GlobalSearchScreenOnlyTwoLetters)->UseManualTime()->Unit(benchmark::kMillisecond);
