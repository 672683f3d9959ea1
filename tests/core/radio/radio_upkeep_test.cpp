/*
 * Tests the recurring check of the users' own stations: its stored result, when it falls due, how
 * long the background run holds back and which stations it lists as silent. Fake clocks and a fake
 * scheduler stand in for time, so days pass by setting a value and minutes by advanceMs; only the
 * contact test talks to a real local server under real time limits. A check takes profiles and
 * station lists from the installed instances, so tests that run one build an Umgebung first. Its
 * result lands in befund and in a file that init reads back.
 */
#include "core/metadata/workload_gate.h"
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_upkeep.h"
#include "radio_test_stations.h"
#include "support/fake_profiles.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

// The ll suffix makes the arithmetic 64 bits wide. The 90 days used below are 7,776,000,000 ms,
// more than a 32-bit int can hold.
constexpr qint64 kDayMs = 24ll * 3600 * 1000;

// A fresh application root with its own station lists and profiles.
struct Umgebung
{
    Umgebung()
    {
        MyRadioStations::install(&stations);
        ProfileManager::install(&profiles);
    }
    // Undoes the installations in reverse order while the members still exist.
    ~Umgebung()
    {
        ProfileManager::install(nullptr);
        MyRadioStations::install(nullptr);
    }

    test::TempAppRoot root;
    MyRadioStations stations;
    test::FakeProfiles profiles;
};

} // namespace

TEST(RadioBefund, ReadsWhatItWritesAndToleratesOddValues)
{
    RadioBefund befund;
    befund.geprueftAm = QDateTime::fromMSecsSinceEpoch(1765000000123);
    befund.tot = {QStringLiteral("a"), QStringLiteral("b")};
    befund.dazu = {{QStringLiteral("x"), 3}};
    // weg was never set and still appears as {}, so all four keys are written even when they have
    // nothing to say.
    EXPECT_EQ(befund.toJson().dump(), R"({"geprueftAm":1765000000123,"tot":["a","b"],"dazu":{"x":3},"weg":{}})");
    EXPECT_EQ(RadioBefund::fromJson(befund.toJson()), befund);

    EXPECT_EQ(RadioBefund::fromJson(Json::array()), RadioBefund{});
    // Each odd value is settled by itself: a null date means no check yet, the number 7 becomes
    // the text "7", a null count becomes 0, 2.9 is cut to 2, and text in place of a map gives an
    // empty map.
    const RadioBefund odd = RadioBefund::fromJson(
        Json::parse(R"({"geprueftAm":null,"tot":["a",7],"dazu":{"n":null,"f":2.9},"weg":"nein"})"));
    EXPECT_FALSE(odd.geprueftAm);
    EXPECT_EQ(odd.tot, (QStringList{QStringLiteral("a"), QStringLiteral("7")}));
    EXPECT_EQ(odd.dazu, (QMap<QString, qint64>{{QStringLiteral("f"), 2}, {QStringLiteral("n"), 0}}));
    EXPECT_TRUE(odd.weg.isEmpty());
}

TEST(RadioUpkeep, IsDueWithoutACheckAndThirtyDaysAfterTheLast)
{
    test::FakeClock clock;
    RadioUpkeep upkeep(&clock);
    EXPECT_TRUE(upkeep.faellig());
    const struct
    {
        // The limit itself counts as due: 30 days are 2,592,000,000 ms, and one millisecond less
        // is still too early.
        qint64 agoMs;
        bool due;
    } cases[] = {{29 * kDayMs, false}, {30 * kDayMs - 1, false}, {30 * kDayMs, true}, {90 * kDayMs, true}};
    for (const auto &c : cases) {
        upkeep.befund.set(RadioBefund{QDateTime::fromMSecsSinceEpoch(clock.nowMs() - c.agoMs), {}, {}, {}});
        EXPECT_EQ(upkeep.faellig(), c.due) << c.agoMs;
    }
}

TEST(RadioUpkeep, InitReadsTheStoredResult)
{
    Umgebung u;
    QFile file(u.root.supportFile(RadioUpkeep::kFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"befund":{"geprueftAm":1765000000000,"tot":["x"],"dazu":{},"weg":{}}})");
    // QFile buffers what is written and the object lives on to the end of the test, so it must be
    // closed before init reads the file.
    file.close();
    // This clock starts from microseconds, hence the factor 1000. It stands 29 days after the
    // stored check, one day before the next is due.
    test::FakeClock clock(1765000000000ll * 1000 + 29 * kDayMs * 1000);
    RadioUpkeep upkeep(&clock);
    QCoro::waitFor(upkeep.init());
    EXPECT_EQ(upkeep.befund.value().tot, QStringList{QStringLiteral("x")});
    EXPECT_FALSE(upkeep.faellig());
}

TEST(RadioUpkeep, TheBackgroundCheckWaitsTwoMinutesAndThenForPlaybackToEnd)
{
    Umgebung u;
    test::FakeScheduler scheduler;
    WorkloadGate gate(&scheduler);
    WorkloadGate::install(&gate);
    RadioUpkeep upkeep(&scheduler.clock, &scheduler);

    upkeep.befund.set(RadioBefund{scheduler.clock.now().addMSecs(-29 * kDayMs), {}, {}, {}});
    QCoro::waitFor(upkeep.vielleichtPruefen());
    EXPECT_EQ(scheduler.pendingCount(), 0) << "a check 29 days ago is not repeated";

    // An empty result makes a check due. Playback starts before the wait does, so the gate is
    // already shut when the two minutes are over.
    upkeep.befund.set(RadioBefund{});
    gate.playbackStarted();
    QCoro::Task<> checking = upkeep.vielleichtPruefen();
    scheduler.advanceMs(RadioUpkeep::kWarteMs - 1);
    EXPECT_EQ(scheduler.nextDueMs(), RadioUpkeep::kWarteMs);
    // The 1 completes the wait. The ten further periods give the gate repeated chances to look,
    // and the check must stay held through all of them.
    scheduler.advanceMs(1 + 10 * WorkloadGate::kLookAgainMs);
    EXPECT_FALSE(upkeep.befund.value().geprueftAm) << "nothing is checked while something plays";
    gate.playbackStopped();
    // The gate looks again at intervals, so the end of playback is noticed within one more period.
    scheduler.advanceMs(WorkloadGate::kLookAgainMs);
    QCoro::waitFor(std::move(checking));
    EXPECT_EQ(upkeep.befund.value().geprueftAm, scheduler.clock.now());
    WorkloadGate::install(nullptr);
}

TEST(RadioUpkeep, ContactsEachStationOnceAndListsTheSilentOnes)
{
    Umgebung u;
    test::LogNotes notes;
    HttpTestServer station;
    ASSERT_TRUE(station.start());
    // The body never ends, as with a real broadcast, so the check has to settle for the first
    // bytes and cannot wait for a complete answer.
    HttpTestServer::Reply live{200};
    live.endless = [] { return QByteArray(16 * 1024, 'm'); };
    station.on("/live", live);
    // Sends headers with status 200 and then nothing, which shows that a good status alone does
    // not make a station alive.
    station.on("/still", HttpTestServer::Reply{.status = 200, .silentAfterHeaders = true});
    station.on("/leer", HttpTestServer::Reply{200});
    station.on("/weg", HttpTestServer::Reply{404, "gone"});
    const QString base = station.baseUrl();
    const QString closed = QStringLiteral("http://127.0.0.1:%1/zu").arg(HttpTestServer::closedPort());

    // Only these two profiles exist. The list of "niemand" further down belongs to neither, so its
    // station must not be contacted.
    u.profiles.liste = {test::testProfil(QStringLiteral("Anna")), test::testProfil(QStringLiteral("Ben"))};
    QCoro::waitFor(u.stations.uebernehmen(QStringLiteral("anna"),
                                          {test::testSender(QStringLiteral("live"), base + QStringLiteral("/live")),
                                           test::testSender(QStringLiteral("still"), base + QStringLiteral("/still")),
                                           test::testSender(QStringLiteral("weg"), base + QStringLiteral("/weg"))},
                                          {}));
    QCoro::waitFor(u.stations.uebernehmen(QStringLiteral("ben"),
                                          {test::testSender(QStringLiteral("live"), base + QStringLiteral("/live")),
                                           test::testSender(QStringLiteral("leer"), base + QStringLiteral("/leer")),
                                           test::testSender(QStringLiteral("zu"), closed)},
                                          {}));
    QCoro::waitFor(u.stations.uebernehmen(
        QStringLiteral("niemand"), {test::testSender(QStringLiteral("fremd"), base + QStringLiteral("/fremd"))}, {}));

    test::FakeClock clock;
    // No scheduler is passed, as pruefe is called directly. The limit of 1500 ms for the first
    // bytes bounds the time that /still can cost the test.
    RadioUpkeep upkeep(&clock, nullptr, {.verbindenMs = 5000, .ersterHappenMs = 1500});
    QCoro::waitFor(upkeep.pruefe());

    const RadioBefund befund = upkeep.befund.value();
    // The order follows the profiles and then their lists: still and weg from anna, leer and zu
    // from ben.
    EXPECT_EQ(befund.tot, (QStringList{QStringLiteral("still"), QStringLiteral("weg"), QStringLiteral("leer"),
                                       QStringLiteral("zu")}));
    EXPECT_EQ(befund.geprueftAm, clock.now());
    // The address of zu points to a port where no server listens, so that attempt leaves no trace
    // here although the station was tried.
    QStringList paths;
    for (const HttpTestServer::Request &request : station.requests())
        paths << QString::fromUtf8(request.target);
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/live"), QStringLiteral("/still"), QStringLiteral("/weg"),
                                  QStringLiteral("/leer")}))
        << "the station of two profiles is contacted once, a station of no current profile never";
    EXPECT_EQ(station.requests()[0].headers.value("icy-metadata"), QByteArray("1"));
    EXPECT_EQ(station.requests()[0].headers.value("user-agent"), QByteArray("Tolvek/1.0"));
    // Six list entries make five stations, because live is in both lists; it is also the only one
    // that answers, which leaves 4.
    EXPECT_TRUE(notes.lines().contains(QStringLiteral("RADIO-PFLEGE: 5 eigene Sender geprueft, 4 antworten nicht")))
        << notes.lines().join(u'\n').toStdString();

    // The file must hold the same result as befund, under the key that InitReadsTheStoredResult
    // reads. Both sides are parsed, so spacing does not matter.
    const Json stored = Json::parse(test::dateiInhalt(u.root.supportFile(RadioUpkeep::kFileName)).toStdString());
    EXPECT_EQ(stored, Json::parse(QStringLiteral(R"({"befund":{"geprueftAm":%1,"tot":["still","weg","leer","zu"],)"
                                                 R"("dazu":{},"weg":{}}})")
                                      .arg(clock.nowMs())
                                      .toStdString()));
}
