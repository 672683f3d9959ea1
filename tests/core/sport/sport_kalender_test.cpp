/*
 * Checks how SportKalender fetches, caches and revalidates its JSON files, pauses after a failure
 * to connect, and migrates a profile's league choice. A test sets one reply per file name on a
 * loopback TLS server, runs a fetch to its end with QCoro::waitFor, and then judges by the
 * returned data, the requests the server recorded and the log text. Copies, tags, times and the
 * pause belong to one SportKalender, so a new one starts with none of them. The tests move the
 * fake clock by hand, which lets them check an expiry to the millisecond. The last two tests need
 * no server and check how the sports bar picks its sports.
 */
#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/safe_file.h"
#include "player/player_controller.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/maker_server_loopback.h"
#include "support/temp_app_root.h"
#include "support/tls_test_front.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kStundeMs = 60 * kMinuteMs;

// Two of the three entries survive the reading: "tennis" is no known sport. The last one names no
// clubs, so it is known by its title alone.
const QByteArray kFussball = R"({"ereignisse": [
    {"sport": "fussball", "heim": "Hertha", "gast": "Union", "start": 1767300000},
    {"sport": "tennis", "start": 1767300000},
    {"sport": "fussball", "titel": "Finale", "start": 1767400000}]})";
// One event with another title, so a replaced copy differs from kFussball's in size (1 instead of
// 2) as well as in name.
const QByteArray kFussballNeu = R"({"ereignisse": [{"sport": "fussball", "titel": "Neu", "start": 1767500000}]})";
const QByteArray kLive = R"({"spiele": [{"heim": "A", "gast": "B", "tore": [1, 0], "stand": "1H"}]})";
const QByteArray kDazn = R"({"sendungen": [{"titel": "NFL", "start": 1, "ende": 2}]})";
// One sport, so the catalogue read from it has size 1. The "umzug" part maps an old league key to
// its new ones: "bl2" of "de" becomes "2bl".
const QByteArray kFilter =
    R"({"sportarten": {"fussball": {"laender": {"de": {"ligen": {"bl": {"stufe": 1}}}}}}, "umzug": {"de|bl2": ["de|2bl"]}})";

// Gives the whole log as text. CrashLog::spuelen() has to run before the file is opened, so that
// lines logged just before are there to be read. A log that cannot be opened gives an empty text,
// which makes a check for an expected line fail.
QString logText()
{
    CrashLog::spuelen();
    QFile f(CrashLog::path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Names each event by its home team, or by its title where there is none. The order is kept, so
// comparing the result also checks the order of the events.
QStringList titel(const QList<KalenderEreignis> &ereignisse)
{
    QStringList out;
    for (const KalenderEreignis &e : ereignisse)
        out.append(e.heim.value_or(e.titel));
    return out;
}

// The maker's server on loopback behind a TLS front certified by a fresh test root, which the client of the
// maker's server is told to trust; every file answers what the test sets for it.
class SportKalenderTest : public ::testing::Test
{
protected:
    // Starts the log and the server before a test makes its calendar. A failed assertion here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        ASSERT_TRUE(maker.start());
        // The reply is looked up when a request arrives, not when the handler is set, so a test
        // can change a file's reply between two fetches.
        server.fallback([this](const HttpTestServer::Request &request) {
            // Cuts the folder off: "/sport/live.json" becomes "live.json", the key under which the
            // tests store replies.
            const QByteArray datei = request.url().path().toUtf8().mid(int(qstrlen("/sport/")));
            // A file without a reply answers 404. Some tests rely on this when they fetch a sport
            // just to see whether a request goes out.
            return antworten.value(datei, HttpTestServer::Reply{404, {}, {}, 0, false});
        });
    }

    // Sets the reply for a file until it is set again; the earlier one is replaced whole, with its
    // tag. With an empty etag no "ETag" header is sent at all.
    void antwort(const QByteArray &datei, int status, QByteArray body, QByteArray etag = {})
    {
        HttpTestServer::Reply reply{status, std::move(body), {}, 0, false};
        if (!etag.isEmpty())
            reply.headers.append({"ETag", etag});
        antworten.insert(datei, reply);
    }

    // The requests for one file, each with its "If-None-Match" (empty: none).
    QList<QByteArray> anfragen(const QByteArray &datei) const
    {
        // Requests for other files are left out, so the size of the result is the number of times
        // this file was asked for. A call answered from the copy leaves no entry.
        QList<QByteArray> out;
        for (const HttpTestServer::Request &r : server.requests())
            if (r.url().path().toUtf8() == "/sport/" + datei)
                out.append(r.headers.value("if-none-match"));
        return out;
    }

    // Makes a calendar without copies, tags or pause, whose client talks to the TLS front. It
    // works with the fixture's clock, so advancing that clock ages its copies.
    std::unique_ptr<SportKalender> make(SportUmzugLeser leser = {})
    {
        return std::make_unique<SportKalender>(SportKalender::neuerClient(front.baseUrl()), clock, std::move(leser));
    }

    test::TempAppRoot root;
    test::FakeClock clock;
    test::MakerServerLoopback maker;
    // Both references point into maker, which must stay declared before them, since members are
    // initialised in the order of their declaration.
    HttpTestServer &server = maker.server;
    test::TlsTestFront &front = maker.front;
    QHash<QByteArray, HttpTestServer::Reply> antworten;
};

// Walks one copy through its life on the fake clock: fetched at 0 h, confirmed by a 304 at 1 h,
// replaced by a reply without a tag at 2 h, and asked for without a condition at 3 h.
TEST_F(SportKalenderTest, KeepsAFreshCopyAndRevalidatesAStaleOneWithItsTag)
{
    auto kalender = make();
    antwort("fussball.json", 200, kFussball, "\"v1\"");
    EXPECT_EQ(titel(QCoro::waitFor(kalender->holen(Sportart::fussball))),
              QStringList({QStringLiteral("Hertha"), QStringLiteral("Finale")}))
        << "file order, the unknown sport dropped";
    EXPECT_TRUE(logText().contains(QStringLiteral("SPORTKALENDER fussball: 2 Ereignisse")));

    // The limit is exact: at an age of 3,599,999 ms the copy is still used, and the one
    // millisecond added below makes it stale.
    clock.advanceMs(kStundeMs - 1);
    EXPECT_EQ(QCoro::waitFor(kalender->holen(Sportart::fussball)).size(), 2);
    EXPECT_EQ(anfragen("fussball.json"), QList<QByteArray>({""})) << "fresh for an hour";

    // The 304 has no body, so the two events expected next can come from the stored copy alone.
    antwort("fussball.json", 304, {});
    clock.advanceMs(1);
    EXPECT_EQ(QCoro::waitFor(kalender->holen(Sportart::fussball)).size(), 2) << "not modified: the copy";
    EXPECT_EQ(anfragen("fussball.json"), QList<QByteArray>({"", "\"v1\""}));
    // The clock now stands 1 ms before 2 h. Counted from the first fetch the copy would be stale
    // and a third request would go out; counted from the 304 it is still fresh.
    clock.advanceMs(kStundeMs - 1);
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    EXPECT_EQ(anfragen("fussball.json").size(), 2) << "the confirmation renewed the copy's time";

    antwort("fussball.json", 200, kFussballNeu);
    clock.advanceMs(1);
    EXPECT_EQ(titel(QCoro::waitFor(kalender->holen(Sportart::fussball))), QStringList({QStringLiteral("Neu")}));
    // Makes the untagged copy stale. Had "v1" outlived the reply that replaced its body, the
    // request would carry it, and a 304 would then confirm the wrong copy.
    clock.advanceMs(kStundeMs);
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    EXPECT_EQ(anfragen("fussball.json").last(), "") << "a reply without a tag removed the stored one";
}

// Runs the same three reads for each kind of file: the first one fetches, the one just before the
// limit uses the copy, and the one at the limit asks again with the tag.
TEST_F(SportKalenderTest, EachFileHasItsOwnFreshness)
{
    // The readers are wrapped in functions without a result because the methods return different
    // types. The empty handball list counts as a copy like any other: it too is kept for its hour.
    const struct
    {
        QByteArray datei;
        QByteArray body;
        qint64 frischMs;
        std::function<void(SportKalender &)> lesen;
    } faelle[] = {
        {"handball.json", R"({"ereignisse": []})", kStundeMs,
         [](SportKalender &k) { QCoro::waitFor(k.holen(Sportart::handball)); }},
        {"dazn.json", kDazn, 30 * kMinuteMs, [](SportKalender &k) { QCoro::waitFor(k.dazn()); }},
        {"live.json", kLive, 2 * kMinuteMs, [](SportKalender &k) { QCoro::waitFor(k.live()); }},
        {"filter.json", kFilter, kStundeMs, [](SportKalender &k) { QCoro::waitFor(k.filter()); }},
    };
    // Each round has its own calendar, so no copy carries over. The clock runs on from round to
    // round, which does no harm because only the age of a copy counts.
    for (const auto &fall : faelle) {
        auto kalender = make();
        antwort(fall.datei, 200, fall.body, "\"e\"");
        fall.lesen(*kalender);
        // For live.json, with its 2 minutes, this means no second request at 119,999 ms and one at
        // 120,000 ms.
        clock.advanceMs(fall.frischMs - 1);
        fall.lesen(*kalender);
        EXPECT_EQ(anfragen(fall.datei).size(), 1) << fall.datei.constData();
        clock.advanceMs(1);
        fall.lesen(*kalender);
        EXPECT_EQ(anfragen(fall.datei), QList<QByteArray>({"", "\"e\""})) << fall.datei.constData();
    }
}

TEST_F(SportKalenderTest, ReadsEveryListFile)
{
    auto kalender = make();
    antwort("dazn.json", 200, kDazn);
    antwort("live.json", 200, kLive);
    antwort("filter.json", 200, kFilter);

    // The sizes are asserted rather than expected, because first() must not be called on an empty
    // list.
    const QList<DaznSendung> dazn = QCoro::waitFor(kalender->dazn());
    ASSERT_EQ(dazn.size(), 1);
    EXPECT_EQ(dazn.first().titel, QStringLiteral("NFL"));
    const QList<LiveStand> live = QCoro::waitFor(kalender->live());
    ASSERT_EQ(live.size(), 1);
    // The home goals come first in "tore", so [1, 0] gives 1 here. The state "1H" counts as
    // running.
    EXPECT_EQ(live.first().heimTore, 1);
    EXPECT_TRUE(live.first().laeuft());
    const SportFilterKatalog filter = QCoro::waitFor(kalender->filter());
    // Asserted because the next line dereferences the result for the same sport.
    ASSERT_TRUE(filter.find(Sportart::fussball));
    EXPECT_TRUE(filter.find(Sportart::fussball)->laender.contains(QStringLiteral("de")));
}

// A reply with status 200 whose body cannot be used must change neither the events nor the time of
// the copy, but it does drop the tag. The next call therefore asks again at once and without a
// condition, so that the server sends a full body.
TEST_F(SportKalenderTest, ARejectedFileKeepsTheOldCopyButNotItsTag)
{
    auto kalender = make();
    antwort("fussball.json", 200, kFussball, "\"v1\"");
    QCoro::waitFor(kalender->holen(Sportart::fussball));

    // The first two bodies fail with an error that is logged, the last two are valid JSON of the
    // wrong shape and are passed over silently. That is why the log holds two failures after four
    // rounds.
    const QByteArray abgelehnt[] = {
        R"({"ereignisse": [{"sport": "fussball", "start": 1, "heim": 7}]})", // type error
        "{\"ereignisse\": [",                                                // cut off
        R"({"ereignisse": {"a": 1}})",                                       // wrong shape
        R"([{"sport": "fussball", "start": 1}])",                            // wrong shape
    };
    for (const QByteArray &body : abgelehnt) {
        // This tag belongs to a body that was not kept. If it were sent later, a 304 would confirm
        // something the calendar does not have.
        antwort("fussball.json", 200, body, "\"kaputt\"");
        // Makes the copy stale again, since the fetch or the 304 that ended the round before gave
        // it a new time.
        clock.advanceMs(kStundeMs);
        EXPECT_EQ(QCoro::waitFor(kalender->holen(Sportart::fussball)).size(), 2) << body.constData();
        // The clock does not move before the next call. A request goes out all the same, because
        // the rejected reply left the copy as old as it was.
        antwort("fussball.json", 304, {});
        EXPECT_EQ(QCoro::waitFor(kalender->holen(Sportart::fussball)).size(), 2) << "the time was not renewed";
        EXPECT_EQ(anfragen("fussball.json").last(), "") << "the next request is unconditional: " << body.constData();
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("SPORTKALENDER fussball nicht geholt: \"heim\" ist kein Text")));
    EXPECT_TRUE(log.contains(QStringLiteral("SPORTKALENDER fussball nicht geholt: Antwort ist kein JSON")));
    EXPECT_EQ(log.count(QStringLiteral("nicht geholt")), 2) << "a body of the wrong shape is no error\n"
                                                            << qPrintable(log);
}

// A 304 confirms a copy, so without one there is nothing to confirm. The answer is empty and no
// time is set, which lets the second call ask again at once instead of keeping an empty list for
// two minutes.
TEST_F(SportKalenderTest, NotModifiedWithoutACopyAnswersEmpty)
{
    auto kalender = make();
    antwort("live.json", 304, {});
    antwort("filter.json", 304, {});
    EXPECT_TRUE(QCoro::waitFor(kalender->live()).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(kalender->live()).isEmpty());
    EXPECT_EQ(anfragen("live.json"), QList<QByteArray>({"", ""})) << "no time was set";
    EXPECT_EQ(QCoro::waitFor(kalender->filter()).size(), 0);
    EXPECT_EQ(anfragen("filter.json").size(), 1);
}

// One failed connection, here for the live scores, holds back the requests for all files for a
// minute. During that time a call gives its old copy, or nothing where there is none.
TEST_F(SportKalenderTest, AConnectionFailureSilencesEveryFileForAMinute)
{
    auto kalender = make();
    antwort("fussball.json", 200, kFussball);
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    // Makes the football copy stale beforehand, so that in the minute after the failure only the
    // pause can hold back its request.
    clock.advanceMs(kStundeMs);
    // The last value of this reply makes the server hang up instead of answering, whatever the
    // status says.
    antworten.insert("live.json", HttpTestServer::Reply{200, {}, {}, 0, true});
    EXPECT_TRUE(QCoro::waitFor(kalender->live()).isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("LIVETICKER nicht geholt: ")));
    // Forgets the requests up to the failure, so that the empty list checked further down speaks
    // for the pause alone.
    server.clearRequests();

    clock.advanceMs(kMinuteMs - 1);
    EXPECT_EQ(QCoro::waitFor(kalender->holen(Sportart::fussball)).size(), 2) << "the stale copy";
    EXPECT_TRUE(QCoro::waitFor(kalender->holen(Sportart::darts)).isEmpty());
    // The guide shows the failure that started the pause, which says the server was not reached, in no
    // language of its own.
    const std::optional<QString> fehler = kalender->kalenderFehler(Sportart::darts);
    // Asserted first because the next line reads the text. The error is given for darts although
    // the request that failed was for the live scores.
    ASSERT_TRUE(fehler.has_value());
    EXPECT_EQ(playerFehlerArt(*fehler), PlayerFehlerArt::keineVerbindung) << fehler->toStdString();
    EXPECT_TRUE(QCoro::waitFor(kalender->dazn()).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(kalender->filter()).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    // Exactly 60,000 ms after the failure the pause is over, and the stale football copy is asked
    // for again.
    clock.advanceMs(1);
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    EXPECT_EQ(server.requests().size(), 1) << "the pause is over";
}

// Any answer, even a 500 or an unreadable body, shows that the server can be reached, so the other
// files may go on asking. A hang-up does not, and it starts the pause.
TEST_F(SportKalenderTest, OnlyFailuresToReachTheServerStartThePause)
{
    const struct
    {
        const char *wie;
        // After status, body and headers come a delay in milliseconds, the hang-up flag and, where
        // given, how often the body is repeated: 9 times 1 MiB makes the 9 MiB of the last row.
        HttpTestServer::Reply reply;
        bool pause;
    } faelle[] = {
        {"hang-up", {200, {}, {}, 0, true}, true},
        {"status 500", {500, "{}", {}, 0, false}, false},
        {"status 404", {404, {}, {}, 0, false}, false},
        {"no JSON", {200, "<html>", {}, 0, false}, false},
        {"type error", {200, R"({"ereignisse": [{"sport": "darts", "start": "x"}]})", {}, 0, false}, false},
        // A calendar is a few hundred KiB; 9 MiB is refused before it is read.
        {"9 MiB", {200, QByteArray(1024 * 1024, ' '), {}, 0, false, 9}, false},
    };
    for (const auto &fall : faelle) {
        // The new calendar also leaves the pause of the round before behind. The clock stands
        // still here, so with a shared one the hang-up in the first row would silence the second.
        auto kalender = make();
        antworten.insert("darts.json", fall.reply);
        QCoro::waitFor(kalender->holen(Sportart::darts));
        // Removes the darts request, so that what is left after the next call is the handball
        // request or nothing.
        server.clearRequests();
        QCoro::waitFor(kalender->holen(Sportart::handball));
        EXPECT_EQ(server.requests().isEmpty(), fall.pause) << fall.wie;
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("SPORTKALENDER darts nicht geholt: Antwort zu gross")));
}

TEST_F(SportKalenderTest, AReceiveTimeOutStartsThePause)
{
    // The second limit is the one that runs out: the server holds its answer back for 2000 ms, the
    // client waits 50 ms for it. The connection itself succeeds, so this covers a server that
    // accepts but does not answer.
    HttpClient ungeduldig = tolvekDio(8s, 50ms);
    ungeduldig.setBaseUrl(front.baseUrl());
    SportKalender kalender(ungeduldig, clock);
    antworten.insert("filter.json", HttpTestServer::Reply{200, kFilter, {}, 2000, false});
    EXPECT_TRUE(QCoro::waitFor(kalender.filter()).isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("SPORTFILTER nicht geholt: Empfangs-Timeout")));
    server.clearRequests();
    QCoro::waitFor(kalender.live());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The DAZN programme stands apart from the shared pause. Its failure must not silence the other
// files, and its success must not wake them. Only the pause itself holds it back too, as the test
// of the connection failure shows.
TEST_F(SportKalenderTest, TheDaznProgrammeNeitherStartsNorEndsThePause)
{
    auto kalender = make();
    antworten.insert("dazn.json", HttpTestServer::Reply{200, {}, {}, 0, true});
    EXPECT_TRUE(QCoro::waitFor(kalender->dazn()).isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("DAZN-PROGRAMM nicht geholt: ")));
    antwort("live.json", 200, kLive);
    EXPECT_EQ(QCoro::waitFor(kalender->live()).size(), 1) << "no pause after the DAZN failure";

    // The programme arrives while a failed live request has started the pause.
    antworten.insert("dazn.json", HttpTestServer::Reply{200, kDazn, {}, 300, false});
    // The programme's answer is delayed by 300 ms while the live request fails at once, so the
    // success arrives after the pause has begun.
    antworten.insert("live.json", HttpTestServer::Reply{200, {}, {}, 0, true});
    clock.advanceMs(2 * kMinuteMs);
    // A QCoro task starts with the call, so this request is already under way when the live
    // request below fails. Started afterwards, it would be held back by the pause.
    auto dazn = kalender->dazn();
    EXPECT_EQ(QCoro::waitFor(kalender->live()).size(), 1) << "the old scores";
    EXPECT_EQ(QCoro::waitFor(std::move(dazn)).size(), 1);
    server.clearRequests();
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    EXPECT_TRUE(server.requests().isEmpty()) << "the programme's success did not end the pause";
}

// The counterpart to the DAZN test: a calendar file does end the pause, even if its request was
// sent before the failure that started it.
TEST_F(SportKalenderTest, ASuccessEndsThePauseThatAnotherFailureStarted)
{
    auto kalender = make();
    antworten.insert("live.json", HttpTestServer::Reply{200, {}, {}, 0, true});
    antworten.insert("fussball.json", HttpTestServer::Reply{200, kFussball, {}, 300, false});
    // The calendar request is under way when the live request fails and starts the pause.
    auto holen = kalender->holen(Sportart::fussball);
    QCoro::waitFor(kalender->live());
    // Has to be waited for after the live request, because the order of the two results is what is
    // tested: failure first, success about 300 ms later.
    EXPECT_EQ(QCoro::waitFor(std::move(holen)).size(), 2);
    server.clearRequests();
    // The clock has not moved since the failure, so the pause cannot have run out by itself. A
    // request here means that the success ended it.
    QCoro::waitFor(kalender->holen(Sportart::darts));
    EXPECT_EQ(server.requests().size(), 1) << "the late success ended the pause";
}

TEST_F(SportKalenderTest, OverlappingFilterCallsShareOneRequest)
{
    auto kalender = make();
    antworten.insert("filter.json", HttpTestServer::Reply{200, kFilter, {}, 100, false});
    // Both calls are made before the answer, which takes 100 ms, so the second finds the request
    // of the first under way and waits for the same result.
    auto erster = kalender->filter();
    auto zweiter = kalender->filter();
    EXPECT_EQ(QCoro::waitFor(std::move(erster)).size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(zweiter)).size(), 1);
    EXPECT_EQ(anfragen("filter.json").size(), 1);

    // Once the copy is stale a new request has to go out. A calendar that held on to the finished
    // one would hand out its old result for good.
    clock.advanceMs(kStundeMs);
    QCoro::waitFor(kalender->filter());
    EXPECT_EQ(anfragen("filter.json").size(), 2) << "a finished request is not shared";
}

TEST_F(SportKalenderTest, MigrationRulesStayUntilAFileBringsNewOnes)
{
    // Stands for the real reader: rules are the "umzug" keys of the file.
    QThread *gelesenIn = nullptr;
    // Gives nothing for a file without the key, which is different from empty rules: nothing means
    // that the earlier rules stay. The thread pointer is written on the parsing thread and read
    // after the fetch has been waited for, so the two do not meet.
    auto kalender = make([&gelesenIn](const nlohmann::ordered_json &body) -> std::optional<SportUmzug> {
        gelesenIn = QThread::currentThread();
        if (!body.contains("umzug"))
            return std::nullopt;
        SportUmzug umzug;
        // The new keys are left empty, because the checks below look for the old key alone.
        for (const auto &[alt, _] : body.at("umzug").items())
            umzug.umzuege.insert(QString::fromStdString(alt), {});
        return umzug;
    });
    EXPECT_FALSE(kalender->umzug());
    antwort("filter.json", 200, kFilter);
    QCoro::waitFor(kalender->filter());
    ASSERT_TRUE(kalender->umzug());
    EXPECT_TRUE(kalender->umzug()->umzuege.contains(QStringLiteral("de|bl2")));
    EXPECT_NE(gelesenIn, QThread::currentThread()) << "a file of megabytes is parsed off the interface thread";

    // A valid file without an "umzug" part. Catalogue and rules are kept apart: the first is
    // replaced, the second stays.
    antwort("filter.json", 200, R"({"sportarten": {"darts": {}}})");
    clock.advanceMs(kStundeMs);
    const SportFilterKatalog neu = QCoro::waitFor(kalender->filter());
    EXPECT_TRUE(neu.contains(Sportart::darts)) << "the new catalogue";
    ASSERT_TRUE(kalender->umzug()) << "a file without rules keeps the earlier ones";
    EXPECT_TRUE(kalender->umzug()->umzuege.contains(QStringLiteral("de|bl2")));

    // The wrong type of "anzahl" rejects the file as a whole, so its "umzug" part does not count
    // either, although that part is well formed.
    antwort("filter.json", 200, R"({"sportarten": {"darts": {"anzahl": "x"}}, "umzug": {"neu|": []}})");
    clock.advanceMs(kStundeMs);
    EXPECT_TRUE(QCoro::waitFor(kalender->filter()).contains(Sportart::darts)) << "the rejected file left the old one";
    EXPECT_TRUE(kalender->umzug()->umzuege.contains(QStringLiteral("de|bl2"))) << "and its rules";
    EXPECT_TRUE(logText().contains(QStringLiteral("SPORTFILTER nicht geholt: \"anzahl\" ist keine Zahl")));
}

// Goes through the tag and the renewed time for the filter file, which has a fetch of its own, and
// then checks that it ends the pause even with a body it cannot use.
TEST_F(SportKalenderTest, FilterRevalidatesAndEndsThePauseOnAnyAnswer)
{
    auto kalender = make();
    antwort("filter.json", 200, kFilter, "\"f1\"");
    QCoro::waitFor(kalender->filter());
    antwort("filter.json", 304, {});
    clock.advanceMs(kStundeMs);
    EXPECT_EQ(QCoro::waitFor(kalender->filter()).size(), 1);
    EXPECT_EQ(anfragen("filter.json"), QList<QByteArray>({"", "\"f1\""}));
    clock.advanceMs(kStundeMs - 1);
    QCoro::waitFor(kalender->filter());
    EXPECT_EQ(anfragen("filter.json").size(), 2) << "confirmed";

    // A wrong-shaped filter file still proves the server reachable.
    antworten.insert("live.json", HttpTestServer::Reply{200, {}, {}, 0, true});
    antworten.insert("filter.json", HttpTestServer::Reply{200, R"({"sportarten": 1})", {}, 300, false});
    // Brings the confirmed catalogue to exactly one hour, so that the next call sends a request.
    // It is sent before the live request fails and answered 300 ms after it arrives.
    clock.advanceMs(1);
    auto filter = kalender->filter();
    QCoro::waitFor(kalender->live());
    EXPECT_EQ(QCoro::waitFor(std::move(filter)).size(), 1) << "the old catalogue";
    server.clearRequests();
    QCoro::waitFor(kalender->holen(Sportart::darts));
    EXPECT_EQ(server.requests().size(), 1);
}

// A profile store that records what the migration stores.
class MerkendeProfile : public ProfileManager
{
public:
    // umziehen() takes no profile and finds the active one through the installed manager. The
    // destructor takes the pointer back, so that it does not outlive this object.
    MerkendeProfile() { ProfileManager::install(this); }
    ~MerkendeProfile() override { ProfileManager::install(nullptr); }

    SportLigen sportLigen() const override { return ligen; }
    // Also replaces the choice that sportLigen() gives. Without that, a second migration would
    // find the old keys again and store a second time.
    QCoro::Task<> sportLigenNachziehen(SportLigen neu) override
    {
        ligen = std::move(neu);
        gespeichert.append(sportLigenText(ligen));
        co_return;
    }

    SportLigen ligen;
    QStringList gespeichert;
};

// Runs the migration three times: without a filter file, with rules that fit the choice, and again
// on the migrated choice. The second run alone may store and log something.
TEST_F(SportKalenderTest, MigratesTheActiveProfilesLeagueChoiceOnce)
{
    // The choice holds one outdated key, "bl2", and a country with an empty set, which has to come
    // through the migration unchanged.
    MerkendeProfile profile;
    profile.ligen.insert("de", {"bl2"});
    profile.ligen.insert("en", {});
    auto kalender = make(&SportUmzug::aus);

    // The filter file answers 404 here. That sets no time and starts no pause, so the next call
    // can fetch the file without the clock being moved.
    QCoro::waitFor(kalender->umziehen());
    EXPECT_TRUE(profile.gespeichert.isEmpty()) << "no filter file, no rules";

    antwort("filter.json", 200,
            R"({"sportarten": {"fussball": {"laender": {"de": {"ligen": {"2bl": {}}}, "en": {}}}},
                "umzug": {"de|bl2": ["de|2bl"]}})");
    QCoro::waitFor(kalender->umziehen());
    EXPECT_EQ(profile.gespeichert, QStringList({"{de: [2bl], en: []}"}));
    EXPECT_TRUE(logText().contains("SPORTUMZUG {de: [bl2], en: []} -> {de: [2bl], en: []}"));

    QCoro::waitFor(kalender->umziehen());
    EXPECT_EQ(profile.gespeichert.size(), 1) << "a choice of valid keys is neither stored nor logged again";
    EXPECT_EQ(logText().count("SPORTUMZUG"), 1);
}

// Follows a migration down to the disk with the real ProfileManager, to show that the new keys and
// their time stamp end up in the profile's file.
TEST_F(SportKalenderTest, AMigratedLeagueChoiceReachesTheProfilesDataFile)
{
    const auto schreiben = [this](const QString &name, const QByteArray &text) {
        QFile f(root.supportFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Both files must be there before init() runs, because the manager takes the active profile
    // and its old league choice from them.
    schreiben("profiles.json", R"({"profiles":[{"id":"a","name":"Anna"}],"active":"a"})");
    schreiben("profile_a.json", R"({"sportLigen":{"de":["bl2"]},"settingsAt":{"sportVereine":7}})");
    test::FakeScheduler scheduler;
    ProfileManager profile(scheduler.clock, scheduler);
    ProfileManager::install(&profile);
    QCoro::waitFor(profile.init());
    antwort(
        "filter.json", 200,
        R"({"sportarten": {"fussball": {"laender": {"de": {"ligen": {"2bl": {}}}}}}, "umzug": {"de|bl2": ["de|2bl"]}})");

    // The temporary calendar lives to the end of this statement, and so until the migration has
    // been waited for.
    QCoro::waitFor(make(&SportUmzug::aus)->umziehen());
    // Two steps lie between the change and the file: the scheduler has to reach the time of the
    // delayed save, then the queued file work has to finish. Reading earlier would find the old
    // text.
    scheduler.advanceMs(3'000);
    QCoro::waitFor(queuedFileWorkDone());
    // Done before the assertions below, since a failing one leaves the test at once and the
    // pointer would outlive the manager.
    ProfileManager::install(nullptr);

    QFile f(root.supportFile("profile_a.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const nlohmann::ordered_json daten = nlohmann::ordered_json::parse(f.readAll().toStdString());
    // The texts can be compared as they are because ordered_json keeps the keys in the order of
    // the file.
    EXPECT_EQ(daten["sportLigen"].dump(), R"({"de":["2bl"]})");
    EXPECT_EQ(daten["settingsAt"].dump(), R"({"sportVereine":7,"sportLigen":1})") << "a missing stamp becomes 1";
}

// geladen() answers at once from what holen() stored and sends nothing itself. A sport that was
// not fetched gives an empty list, just as before the first fetch.
TEST_F(SportKalenderTest, GeladenGivesWhatTheLastFetchLeftWithoutAsking)
{
    auto kalender = make();
    EXPECT_TRUE(kalender->geladen(Sportart::fussball).isEmpty()) << "nothing fetched yet";
    antwort("fussball.json", 200, kFussball);
    QCoro::waitFor(kalender->holen(Sportart::fussball));
    EXPECT_EQ(titel(kalender->geladen(Sportart::fussball)),
              QStringList({QStringLiteral("Hertha"), QStringLiteral("Finale")}));
    EXPECT_TRUE(kalender->geladen(Sportart::darts).isEmpty());
    EXPECT_EQ(anfragen("fussball.json").size(), 1);
}

TEST(SportKalenderLeiste, FuerLeisteTakesThePickedSportsOfTheBaseOrAllOfIt)
{
    using S = Sportart;
    struct Fall
    {
        const char *name;
        QStringList gewaehlt;
        // No value means that there is no catalogue, and the six sports serve as the base. A list
        // limits the choice to what it holds.
        std::optional<QList<S>> basis;
        QList<S> erwartet;
    };
    const QList<S> alle{S::fussball, S::handball, S::darts, S::basketball, S::formel1, S::eishockey};
    // Picked names count as far as the base holds them. Darts and handball picked from football
    // and darts leave darts; where nothing is left, the whole base is taken, so a choice that no
    // longer fits does not empty the bar.
    const QList<Fall> faelle{
        {"no catalogue, nothing picked: all six", {}, std::nullopt, alle},
        {"no catalogue: the picked ones in index order",
         {"eishockey", "fussball"},
         std::nullopt,
         {S::fussball, S::eishockey}},
        {"picked ones the catalogue holds", {"darts", "handball"}, QList<S>{S::fussball, S::darts}, {S::darts}},
        {"none of the picked ones there: the whole catalogue",
         {"formel1"},
         QList<S>{S::fussball, S::darts},
         {S::fussball, S::darts}},
        {"unknown names count for nothing", {"tennis"}, QList<S>{S::handball}, {S::handball}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(SportKalender::fuerLeiste(f.gewaehlt, f.basis), f.erwartet) << f.name;
}

// An empty catalogue gives no value instead of an empty list. Passed on to fuerLeiste(), that
// stands for "no catalogue" and brings all six sports. Ice hockey is inserted first to show that
// the order does not come from the insertion.
TEST(SportKalenderLeiste, ImKatalogListsItsSportsInIndexOrderOrNone)
{
    SportFilterKatalog katalog;
    EXPECT_FALSE(SportKalender::imKatalog(katalog));
    katalog.insert(Sportart::eishockey, {});
    katalog.insert(Sportart::fussball, {});
    EXPECT_EQ(SportKalender::imKatalog(katalog), (QList<Sportart>{Sportart::fussball, Sportart::eishockey}));
}

} // namespace
