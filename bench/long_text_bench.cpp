#include "core/models/epg_entry.h"
#include "core/utils/clock.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"
#include "features/live/epg_programme_sheet.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/quiet_sync.h"
#include "support/temp_app_root.h"
#include "thread_zeit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

// A provider's long text on the pages that show it, from the reply on loopback to the page shown and scrolled: the
// film page with a plot and the guide's programme sheet with a description, each of 4 MiB of words (argument 0) or
// of one letter with 100,000 combining marks (argument 1). Counted is the interface thread's longest turn in its own
// time. Target: no turn over 100 ms.

namespace {

using namespace tolvek;
using tolvek::bench::threadZeitNs;

/// The long text: 4 MiB of words with a paragraph now and then, or one letter under 100,000 combining accents.
QString langerText(int art)
{
    if (art == 1)
        return u'a' + QString(100'000, QChar(0x0301));
    const QString stueck = QStringLiteral("Eine Forscherin folgt einem Signal aus der Tiefe des Meeres. ");
    QString text;
    text.reserve(4 * 1024 * 1024 + stueck.size());
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += i % 40 == 39 ? QStringLiteral("\n\n") : stueck;
    return text;
}

/// The interface thread's longest turn, in its own time.
class Turns
{
public:
    void run(const std::function<void()> &work)
    {
        const qint64 anfang = threadZeitNs();
        work();
        m_laengster = std::max(m_laengster, threadZeitNs() - anfang);
    }
    /// Turns of the event loop until `fertig`.
    void until(const std::function<bool()> &fertig)
    {
        while (!fertig())
            run([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    }
    /// Each page of `flaeche` scrolled into sight and painted, from the top.
    void scroll(QScrollArea *flaeche)
    {
        QScrollBar *leiste = flaeche->verticalScrollBar();
        run([flaeche] { flaeche->viewport()->repaint(); });
        for (int seite = 0; seite < 8 && leiste->value() < leiste->maximum(); ++seite)
            run([flaeche, leiste] {
                leiste->setValue(leiste->value() + leiste->pageStep());
                flaeche->viewport()->repaint();
            });
    }
    double ms() const { return double(m_laengster) / 1e6; }

private:
    qint64 m_laengster = 0;
};

/// A provider on loopback and the facade that asks it, as the program's current access.
struct Anbieter
{
    Anbieter()
    {
        if (!api.start())
            qFatal("No loopback server");
        AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
        zugang.baseUrl = api.baseUrl();
        zugang.username = QStringLiteral("nutzer");
        zugang.password = QStringLiteral("geheim");
        zugang.alleAdressen = {api.baseUrl()};
    }
    ~Anbieter() { AdressWahl::instance().uebernehmen({}, {}); }

    test::FakePlayerApi api;
    XtreamConfig zugang;
};

struct Umgebung
{
    Umgebung()
    {
        SyncService::install(&sync);
        fenster.resize(960, 540);
        setLocalizationScope(&fenster, QStringLiteral("en"));
        new QVBoxLayout(&fenster);
        fenster.layout()->setContentsMargins(0, 0, 0, 0);
        fenster.show();
    }
    ~Umgebung() { SyncService::install(nullptr); }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    test::TempAppRoot root;
    test::QuietSync sync;
    Anbieter anbieter;
    QWidget fenster;
};

/// The film page opened on a film whose details hold the long plot: until the details show, then the page painted
/// and its body scrolled page by page.
double filmSeite(Umgebung &u)
{
    VodLibrary bibliothek{
        []() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return ProviderResult<QList<VodItem>>{{}}; }};
    VodDetailUmgebung umgebung;
    umgebung.bibliothek = &bibliothek;
    umgebung.spieler.controller = [] { return std::make_unique<test::FakePlayerController>(false); };
    VodItem::Fields f;
    f.streamId = 7;
    f.title = QStringLiteral("Tiefsee");
    f.url = u.anbieter.api.baseUrl() + QStringLiteral("/movie/nutzer/geheim/7.mkv");
    Turns turns;
    VodDetailScreen *seite = nullptr;
    turns.run([&] {
        seite = new VodDetailScreen(VodItem(f), XtreamClient(u.anbieter.zugang), false, {}, umgebung, &u.fenster);
        u.fenster.layout()->addWidget(seite);
        seite->show();
    });
    turns.until([seite] { return seite->state().detailsFertig(); });
    turns.run([] { QCoreApplication::processEvents(); });
    turns.scroll(seite->findChild<QScrollArea *>(QStringLiteral("vod-flaeche")));
    turns.run([seite] { delete seite; });
    return turns.ms();
}

/// The short guide with one programme running now that carries the long description, asked for as the guide asks,
/// and its sheet opened, painted and scrolled.
double programmBlatt(Umgebung &u)
{
    Turns turns;
    XtreamClient client(u.anbieter.zugang);
    std::optional<ProviderResult<QList<EpgEntry>>> guide;
    turns.run([&] {
        [](XtreamClient c, std::optional<ProviderResult<QList<EpgEntry>>> &out) -> QCoro::Task<> {
            out = co_await c.getShortEpg(1, 4);
        }(client, guide);
    });
    turns.until([&guide] { return guide.has_value(); });
    if (!guide->ok() || guide->value.isEmpty())
        qFatal("The short guide did not load");
    EpgProgrammeSheet *blatt = nullptr;
    turns.run([&] {
        blatt = new EpgProgrammeSheet(&u.fenster, QStringLiteral("Kanal 1"), guide->value.first(), Clock::system());
        blatt->open();
    });
    turns.run([] { QCoreApplication::processEvents(); });
    if (auto *flaeche = blatt->findChild<QScrollArea *>(QStringLiteral("epg-programme-description")))
        turns.scroll(flaeche);
    turns.run([blatt] { delete blatt; });
    return turns.ms();
}

QByteArray filmDetails(const QString &plot)
{
    const QJsonObject info{{QStringLiteral("plot"), plot},
                           {QStringLiteral("genre"), QStringLiteral("Abenteuer")},
                           {QStringLiteral("releasedate"), QStringLiteral("2021-03-05")},
                           {QStringLiteral("duration_secs"), 5400}};
    return QJsonDocument(QJsonObject{{QStringLiteral("info"), info}}).toJson(QJsonDocument::Compact);
}

QByteArray kurzerGuide(const QString &beschreibung)
{
    const qint64 jetzt = QDateTime::currentSecsSinceEpoch();
    const QJsonObject eintrag{{QStringLiteral("title"), QString::fromLatin1(QByteArray("Tiefsee").toBase64())},
                              {QStringLiteral("description"), QString::fromLatin1(beschreibung.toUtf8().toBase64())},
                              {QStringLiteral("start_timestamp"), QString::number(jetzt - 600)},
                              {QStringLiteral("stop_timestamp"), QString::number(jetzt + 3000)}};
    return QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), QJsonArray{eintrag}}})
        .toJson(QJsonDocument::Compact);
}

/// The provider answers `action` with `antwort` of the long text of the benchmark's argument; each iteration runs
/// `seite` against it, and the longest turn of all is counted.
void laengsterZug(benchmark::State &state, const QString &action, QByteArray (*antwort)(const QString &),
                  double (*seite)(Umgebung &))
{
    Umgebung u;
    u.anbieter.api.answer(action, antwort(langerText(int(state.range(0)))));
    double laengster = 0;
    for (auto _ : state)
        laengster = std::max(laengster, seite(u));
    state.counters["longest_turn_ms"] = laengster;
}

} // namespace

static void BM_FilmPageWithALongPlotLongestTurn(benchmark::State &state)
{
    laengsterZug(state, QStringLiteral("get_vod_info"), &filmDetails, &filmSeite);
}
BENCHMARK(BM_FilmPageWithALongPlotLongestTurn)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ProgrammeSheetWithALongDescriptionLongestTurn(benchmark::State &state)
{
    laengsterZug(state, QStringLiteral("get_short_epg"), &kurzerGuide, &programmBlatt);
}
BENCHMARK(BM_ProgrammeSheetWithALongDescriptionLongestTurn)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
