/*
 * Measures how long one football load takes over a large generated channel list. The generators at
 * the top derive channels, calendar JSON and programme guides from running indexes and one fixed
 * time, so each run sees the same input. SportUmgebung serves the calendar over loopback HTTP,
 * supplies the guides through a coroutine and wraps the asynchronous load in a blocking call. The
 * benchmark does one load before timing starts, then repeats the same load in the timed loop.
 */
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_partien.h"
#include "offscreen_application.h"
#include "support/fake_scheduler.h"
#include "support/maker_server_loopback.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;
using tolvek::EpgEntry;
using tolvek::LiveChannel;
using EpgAntwort = tolvek::ProviderResult<QList<EpgEntry>>;

// Seconds, and the common zero point of clock, calendar and guides. It is 64 bits wide because it
// gets multiplied up to milliseconds and microseconds below.
constexpr qint64 kJetztS = 1'772'352'000;
constexpr int kKanaele = 100'000;
constexpr int kEreignisse = 500;

// Channel hints as the calendar gives them: a few broadcasters over and over, short ones among them.
const char *const kHinweise[] = {"sky sport", "dazn", "ran",  "sport1", "eurosport", "magenta sport",
                                 "servus",    "orf",  "bein", "srf",    "sky",       "zdf"};

// Provider-like names of many countries and qualities, the sport channels among them.
QList<LiveChannel> kanaele()
{
    static const char *const marken[] = {"Sky Sport Bundesliga",
                                         "DAZN",
                                         "RAN",
                                         "Sport1",
                                         "Eurosport",
                                         "beIN Sports",
                                         "ORF Sport+",
                                         "Servus TV",
                                         "ZDF",
                                         "RTL",
                                         "MBC",
                                         "TRT",
                                         "Canal+"};
    static const char *const laender[] = {"DE", "AT", "CH", "UK", "FR", "TR", "AR", "PL"};
    static const char *const stufen[] = {" HD", " FHD", "", " 4K", " SD"};
    QList<LiveChannel> out;
    out.reserve(kKanaele);
    for (int i = 0; i < kKanaele; ++i) {
        // Country and brand repeat after 8 * 13 = 104 channels, and i / 104 numbers the rounds, so
        // no two names are equal. For i = 105 this gives "AT: Sky Sport Bundesliga 1 HD".
        const QString name = QStringLiteral("%1: %2 %3%4")
                                 .arg(QLatin1String(laender[i % 8]), QLatin1String(marken[(i / 8) % 13]))
                                 .arg(i / 104)
                                 .arg(QLatin1String(stufen[i % 5]));
        out.append(LiveChannel(LiveChannel::Fields{.streamId = i + 1, .name = name}));
    }
    return out;
}

// The two remainders repeat together only after 97 * 31 = 3007 indexes, so the 1000 teams used
// here (0 to 999) all differ. Index 100 gives "Verein3 Stadt7".
QString mannschaft(int i)
{
    return QStringLiteral("Verein%1 Stadt%2").arg(i % 97).arg(i % 31);
}

// A week of matches, one every 20 minutes, each with three hints.
QByteArray kalender()
{
    Json ereignisse = Json::array();
    // Match i pairs teams 2i and 2i + 1, the same rule guide() uses for its titles; change both
    // together or the titles stop naming calendar matches. The hint offsets 0, 5 and 7 stay
    // distinct modulo 12, so an event never names a hint twice.
    for (int i = 0; i < kEreignisse; ++i)
        ereignisse.push_back({{"sport", "fussball"},
                              {"heim", mannschaft(2 * i).toStdString()},
                              {"gast", mannschaft(2 * i + 1).toStdString()},
                              {"wettbewerb", "Bundesliga"},
                              {"start", kJetztS + i * 20 * 60},
                              {"sender", {kHinweise[i % 12], kHinweise[(i + 5) % 12], kHinweise[(i + 7) % 12]}},
                              {"land", "de"},
                              {"liga", "bl"}});
    return QByteArray::fromStdString(Json{{"ereignisse", ereignisse}}.dump());
}

// Sixty hours of programme, one match an hour.
QCoro::Task<EpgAntwort> guide(qint64 streamId)
{
    QList<EpgEntry> entries;
    for (int h = 0; h < 60; ++h) {
        // Neighbouring channels are shifted by one match. Channel 1 shows match 3 at h = 2, which
        // starts one hour after kJetztS, exactly when the calendar has it; other channels carry
        // the same title at other hours.
        const int partie = int((streamId + h) % kEreignisse);
        entries.append(EpgEntry{mannschaft(2 * partie) + QStringLiteral(" - ") + mannschaft(2 * partie + 1),
                                (kJetztS + (h - 1) * 3600) * 1000, (kJetztS + h * 3600) * 1000,
                                QStringLiteral("Fußball live")});
    }
    co_return EpgAntwort{std::move(entries)};
}

// The calendar on a loopback maker's server, the guides from memory, time standing still.
struct SportUmgebung
{
    SportUmgebung()
    {
        clock.setMicros(kJetztS * 1'000'000);
        maker.server.on("/sport/fussball.json", tolvek::test::HttpTestServer::Reply{200, kalender(), {}, 0, false});
        maker.server.on("/sport/dazn.json",
                        tolvek::test::HttpTestServer::Reply{200, R"({"sendungen": []})", {}, 0, false});
        maker.server.on("/sport/filter.json",
                        tolvek::test::HttpTestServer::Reply{200, R"({"sportarten": {}})", {}, 0, false});
        gestartet = maker.start();
        // Built only after start(), since the client needs the base URL of the running server.
        sport =
            std::make_unique<tolvek::SportKalender>(tolvek::SportKalender::neuerClient(maker.front.baseUrl()), clock);
    }

    QList<tolvek::SportPartie> laden()
    {
        // Runs an event loop until the coroutine finishes, so an application object must already
        // exist.
        return QCoro::waitFor(
            tolvek::SportPartien::laden(tolvek::Sportart::fussball, channels, {}, {}, {sport.get(), &epg, &clock}));
    }

    tolvek::test::TempAppRoot root;
    tolvek::test::FakeScheduler scheduler;
    // Refers into scheduler, so it has to stay declared after it; vorrat and epg below likewise
    // take earlier members.
    tolvek::test::FakeClock &clock = scheduler.clock;
    tolvek::test::MakerServerLoopback maker;
    bool gestartet = false;
    std::unique_ptr<tolvek::SportKalender> sport;
    tolvek::Observable<int> revision{0};
    tolvek::EpgVorrat vorrat{&clock, &scheduler};
    tolvek::EpgRepository epg{vorrat, revision, &clock, &guide};
    QList<LiveChannel> channels = kanaele();
};

} // namespace

// The sport guide's load over a large provider list: the calendar and the guides are in memory after the first
// load, so what remains is matching 500 events' hints against every channel name and grading the guides.
static void BM_SportPartienLaden(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    SportUmgebung u;
    if (!u.gestartet) {
        state.SkipWithError("no loopback port");
        return;
    }
    // Outside the timed loop, so the first fetch and the building of the environment do not count.
    const QList<tolvek::SportPartie> erste = u.laden();
    qsizetype treffer = 0;
    for (const tolvek::SportPartie &p : erste)
        treffer += p.treffer.size();
    for (auto _ : state)
        benchmark::DoNotOptimize(u.laden());
    // Both counts come from the first load and show how much work a timing stands for; compare
    // timings only where they agree.
    state.counters["partien"] = double(erste.size());
    state.counters["treffer"] = double(treffer);
}
BENCHMARK(BM_SportPartienLaden)->Unit(benchmark::kMillisecond);
