/*
 * Checks the radio directory client against three local HTTP servers: the request paths and
 * headers, the parsing, the change from one mirror to the next and the reuse of answers. A test
 * sets the replies, builds a RadioBrowser over the mirrors' addresses, waits for its calls and
 * compares the stations found. The number of requests per mirror shows the route taken: mirrors
 * are asked in the order given until one delivers usable stations. A repeated call that raises no
 * count was served from a kept answer, which is why loops over cases build a new browser each
 * time.
 */
#include "core/radio/radio_browser.h"
#include "radio_test_stations.h"
#include "support/fixtures.h"
#include "support/http_test_server.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace tolvek;
using test::HttpTestServer;
using test::idsOf;

namespace {

// Joins the parts without any escaping, so a test can place raw bytes or a JSON escape in the
// name. The id also ends the address, which keeps the addresses of different stations apart.
QByteArray stationJson(const QByteArray &id, const QByteArray &name)
{
    return R"({"stationuuid":")" + id + R"(","name":")" + name + R"(","url_resolved":"http://127.0.0.1:9/)" + id +
           R"("})";
}

// Three directory mirrors on three loopback hosts, each answering 503 until told otherwise.
struct Mirrors
{
    Mirrors()
    {
        for (int i = 0; i < 3; ++i) {
            servers[i] = std::make_unique<HttpTestServer>();
            EXPECT_TRUE(servers[i]->start(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1))));
            servers[i]->fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{503}; });
        }
    }
    QStringList bases() const { return {servers[0]->baseUrl(), servers[1]->baseUrl(), servers[2]->baseUrl()}; }
    void answer(int i, HttpTestServer::Reply reply)
    {
        // The handler runs after this call has returned, so it holds its own copy of the reply.
        // Setting it again between two searches lets a mirror recover or fail halfway through a
        // test.
        servers[i]->fallback([reply](const HttpTestServer::Request &) { return reply; });
    }
    // Running totals since the start of the test; a second round over all mirrors reads 2, 2, 2
    // and not 1, 1, 1.
    QList<qsizetype> counts() const
    {
        return {servers[0]->requests().size(), servers[1]->requests().size(), servers[2]->requests().size()};
    }
    std::array<std::unique_ptr<HttpTestServer>, 3> servers;
};

} // namespace

TEST(RadioBrowser, ReadsRecordedDirectoryAnswersInTheirOrder)
{
    Mirrors mirrors;
    const QByteArray byName = test::fixture(QStringLiteral("radio/stations_byname_rock_antenne.json"));
    const QByteArray byId = test::fixture(QStringLiteral("radio/stations_byuuid_4b27dd72.json"));
    // Registered without a query, yet it also serves the search, whose target carries one. If it
    // did not match, the 503 fallback would answer and the other mirrors would be asked.
    mirrors.servers[0]->on("/json/stations/search", HttpTestServer::Reply{200, byName});
    mirrors.servers[0]->on("/json/stations/byuuid/4b27dd72-66ec-419f-9c96-58378ccfa6a7",
                           HttpTestServer::Reply{200, byId});
    RadioBrowser browser(mirrors.bases());

    const RadioSuchErgebnis found = QCoro::waitFor(browser.suche(QStringLiteral("Rock Antenne")));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.stations.size(), 5);
    EXPECT_EQ(found.stations[0].stationuuid, QStringLiteral("7e994572-00e1-4cd4-99bb-506d368b8e4d"));
    EXPECT_TRUE(found.stations[0].url.startsWith(QStringLiteral("http://s2-webradio.rockantenne")));
    EXPECT_TRUE(found.stations[2].url.startsWith(QStringLiteral("http://www.rockantenne.de/")))
        << "an empty url_resolved falls back to url";

    const QList<RadioStation> byIds =
        QCoro::waitFor(browser.nachIds({QStringLiteral("4b27dd72-66ec-419f-9c96-58378ccfa6a7")}));
    ASSERT_EQ(byIds.size(), 1);
    EXPECT_EQ(byIds[0].bitrate, 0);
    // One search and one lookup by id, both settled by the first mirror.
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{2, 0, 0}));
    for (const HttpTestServer::Request &request : mirrors.servers[0]->requests())
        EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Tolvek/1.0"));
}

// A station whose name is not UTF-8 keeps its place among the others; its name is read leniently.
TEST(RadioBrowser, NamesThatAreNotUtf8KeepTheirStations)
{
    Mirrors mirrors;
    mirrors.answer(0, {200, "[" +
                                stationJson("a", "Radio M\xFC"
                                                 "nchen") +
                                "," + stationJson("b", "Zwei \\ud800") + "," + stationJson("c", "Drei") + "]"});
    RadioBrowser browser(mirrors.bases());
    const RadioSuchErgebnis found = QCoro::waitFor(browser.suche(QStringLiteral("radio")));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.stations.size(), 3);
    EXPECT_EQ(found.stations[0].name, QString::fromUtf8("Radio M\u00fcnchen"));
    EXPECT_EQ(found.stations[1].name, QString::fromUtf8("Zwei \uFFFD"));
    EXPECT_EQ(found.stations[2].name, QStringLiteral("Drei"));
}

TEST(RadioBrowser, SearchesSendTheirValueQueryEncodedWithTheTailInOrder)
{
    struct Case
    {
        std::function<QCoro::Task<RadioSuchErgebnis>(RadioBrowser &)> search;
        QByteArray target;
    };
    // Shared by the three kinds of search; only the limit differs, with 100 for names, 150 for
    // tags and 200 for countries. Targets are compared whole, so the order of the parameters
    // counts too.
    const QByteArray tail = "&hidebroken=true&order=clickcount&reverse=true&limit=";
    // A space is sent as +, so a real + has to become %2B. The & becomes %26, or it would start a
    // new parameter, and Ö is sent as its two UTF-8 bytes, %C3%96.
    const Case cases[] = {
        {[](RadioBrowser &b) { return b.suche(QStringLiteral("Rock Antenne Bayern")); },
         "/json/stations/search?name=Rock+Antenne+Bayern" + tail + "100"},
        {[](RadioBrowser &b) { return b.suche(QStringLiteral("Ö1 & Bässe/+")); },
         "/json/stations/search?name=%C3%961+%26+B%C3%A4sse%2F%2B" + tail + "100"},
        {[](RadioBrowser &b) { return b.genre(QStringLiteral("hip hop")); },
         "/json/stations/search?tag=hip+hop" + tail + "150"},
        {[](RadioBrowser &b) { return b.land(QStringLiteral("DE")); },
         "/json/stations/search?countrycode=DE" + tail + "200"},
    };
    for (const Case &c : cases) {
        // New servers for each case, so the single recorded request is the one this case sent.
        Mirrors mirrors;
        mirrors.answer(0, {200, "[" + stationJson("a", "A") + "]"});
        RadioBrowser browser(mirrors.bases());
        const RadioSuchErgebnis found = QCoro::waitFor(c.search(browser));
        EXPECT_EQ(found.stations.size(), 1) << c.target.constData();
        ASSERT_EQ(mirrors.servers[0]->requests().size(), 1);
        EXPECT_EQ(mirrors.servers[0]->requests()[0].target, c.target);
    }
}

TEST(RadioBrowser, AnEmptyMirrorPassesToTheNextAndStationsAreKeptPerPath)
{
    Mirrors mirrors;
    // An empty list passes the search on. The second mirror then ends it with a and b; c from the
    // third never appears, because answers of several mirrors are not merged.
    mirrors.answer(0, {200, "[]"});
    mirrors.answer(1, {200, "[" + stationJson("a", "A") + "," + stationJson("b", "B") + "]"});
    mirrors.answer(2, {200, "[" + stationJson("c", "C") + "]"});
    RadioBrowser browser(mirrors.bases());

    const RadioSuchErgebnis first = QCoro::waitFor(browser.genre(QStringLiteral("jazz")));
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(idsOf(first.stations), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{1, 1, 0}));

    const RadioSuchErgebnis again = QCoro::waitFor(browser.genre(QStringLiteral("jazz")));
    EXPECT_EQ(idsOf(again.stations), idsOf(first.stations));
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{1, 1, 0})) << "the second search comes from the kept answer";
}

TEST(RadioBrowser, UnusableAnswersCountAsThatMirrorsFailure)
{
    // Whole stations are added until the body exceeds kAntwortCap, then the list is closed
    // properly. The result is valid JSON with usable stations, so its size is the only reason to
    // refuse it.
    QByteArray huge = "[";
    while (huge.size() <= RadioBrowser::kAntwortCap)
        huge += stationJson("x", "X") + ",";
    huge += stationJson("y", "Y") + "]";
    // Each reply fails in its own way: an error status with a usable body, JSON that breaks off,
    // an object in place of a list, a station without an address, a body over the cap, and a
    // connection closed without an answer.
    const QList<HttpTestServer::Reply> failures = {
        {500, "[" + stationJson("z", "Z") + "]"},
        {200, R"({"stations": [])"},
        {200, R"({"name": "not a list"})"},
        {200, "[{\"stationuuid\": \"u\", \"name\": \"no address\"}]"},
        {200, huge},
        {.hangUp = true},
    };
    for (const HttpTestServer::Reply &failure : failures) {
        Mirrors mirrors;
        mirrors.answer(0, failure);
        mirrors.answer(1, {200, "[" + stationJson("b", "B") + "]"});
        RadioBrowser browser(mirrors.bases());
        const RadioSuchErgebnis found = QCoro::waitFor(browser.suche(QStringLiteral("b")));
        EXPECT_EQ(idsOf(found.stations), QStringList{QStringLiteral("b")}) << failure.body.left(40).constData();
        // Qt sends a request once more itself when the connection closes before any answer.
        EXPECT_GE(mirrors.counts()[0], 1);
        // mid(1) leaves out the first count, which may exceed 1. The second mirror must be asked
        // exactly once and the third not at all.
        EXPECT_EQ(mirrors.counts().mid(1), (QList<qsizetype>{1, 0}));
    }
}

TEST(RadioBrowser, EveryMirrorDownIsAFailureThatIsAskedAgainNextTime)
{
    Mirrors mirrors;
    // No reply is set, so all three mirrors give the 503 from the Mirrors constructor.
    RadioBrowser browser(mirrors.bases());

    const RadioSuchErgebnis failed = QCoro::waitFor(browser.land(QStringLiteral("AT")));
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.stations.isEmpty());
    EXPECT_EQ(failed.fehlerHost, QStringLiteral("127.0.0.3")) << "the mirror that failed last";
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{1, 1, 1}));

    // Only the last mirror recovers. The failure was not kept and the next search begins at the
    // first mirror again, so each count goes from 1 to 2.
    mirrors.answer(2, {200, "[" + stationJson("c", "C") + "]"});
    const RadioSuchErgebnis later = QCoro::waitFor(browser.land(QStringLiteral("AT")));
    EXPECT_TRUE(later.ok());
    EXPECT_EQ(idsOf(later.stations), QStringList{QStringLiteral("c")});
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{2, 2, 2}));
}

TEST(RadioBrowser, MirrorsThatAnswerNothingGiveAnEmptyResultThatIsNoFailure)
{
    Mirrors mirrors;
    // The third mirror still answers 503. A failure at the end of the round does not turn the
    // empty answers before it into a failed search.
    mirrors.answer(0, {200, "[]"});
    mirrors.answer(1, {200, ""});
    RadioBrowser browser(mirrors.bases());

    const RadioSuchErgebnis found = QCoro::waitFor(browser.suche(QStringLiteral("nirgends")));
    EXPECT_TRUE(found.ok());
    EXPECT_TRUE(found.stations.isEmpty());
    QCoro::waitFor(browser.suche(QStringLiteral("nirgends")));
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{2, 2, 2})) << "an empty answer is not kept";
}

TEST(RadioBrowser, NachIdsFetchesTheFirstSixtyOneAfterAnotherAndJoinsThem)
{
    Mirrors mirrors;
    mirrors.servers[0]->fallback([](const HttpTestServer::Request &request) {
        const QByteArray id = request.target.mid(QByteArray("/json/stations/byuuid/").size());
        if (id == "unbekannt")
            return HttpTestServer::Reply{200, "[]"};
        return HttpTestServer::Reply{200, "[" + stationJson(id, "S " + id) + "]"};
    });
    RadioBrowser browser(mirrors.bases());

    // Makes 75 ids, with "unbekannt" at index 0 and id1 to id74 at the index of their number.
    QStringList ids{QStringLiteral("unbekannt")};
    for (int i = 1; i < 75; ++i)
        ids << QStringLiteral("id%1").arg(i);
    // Index 2 now repeats id1, so id2 is not asked for at all.
    ids[2] = ids[1];
    const QList<RadioStation> found = QCoro::waitFor(browser.nachIds(ids));

    // The first sixty ids are indexes 0 to 59. Without the unknown one at 0, 59 entries from index
    // 1 remain, and they end with id59.
    QStringList expected = ids.mid(1, 59);
    EXPECT_EQ(idsOf(found), expected) << "the repeated id is listed twice, the unknown one not at all";
    QList<QByteArray> targets;
    for (const HttpTestServer::Request &request : mirrors.servers[0]->requests())
        targets << request.target;
    // The size is asserted first, since first() and last() need a list that is not empty.
    ASSERT_EQ(targets.size(), 59) << "60 ids asked, the repeat answered from the kept answer";
    EXPECT_EQ(targets.first(), QByteArray("/json/stations/byuuid/unbekannt"));
    EXPECT_EQ(targets.last(), QByteArray("/json/stations/byuuid/id59"));
    EXPECT_TRUE(QCoro::waitFor(browser.nachIds({})).isEmpty());
}

TEST(RadioBrowser, KlickMeldenEndsAtTheFirstMirrorThatAnswers)
{
    Mirrors mirrors;
    mirrors.answer(1, {200, R"({"ok":true})"});
    RadioBrowser browser(mirrors.bases());

    // An empty id ends the call before any mirror is contacted.
    QCoro::waitFor(browser.klickMelden(QString()));
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{0, 0, 0}));

    QCoro::waitFor(browser.klickMelden(QStringLiteral("a b")));
    // The first mirror fails with 503, the second answers, and the third is left alone.
    EXPECT_EQ(mirrors.counts(), (QList<qsizetype>{1, 1, 0}));
    EXPECT_EQ(mirrors.servers[1]->requests()[0].target, QByteArray("/json/url/a+b"));
}
