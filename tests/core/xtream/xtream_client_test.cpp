/*
 * Drives XtreamClient against a loopback player API and checks how it sends, repeats, gives up or
 * moves to another address. The fixture points the process-wide AdressWahl at the fake server and
 * a fake clock, and hands the client a delay function that notes each wait instead of sleeping.
 * Tests therefore read the outcome from three places: the result, the list of waits and the
 * requests the server saw. Further tests cover sources that do not use the player API, which are
 * answered empty or through a registered CatalogSource, and the catch-up address, which is built
 * without a request.
 */
#include "core/xtream/adress_wahl.h"
#include "core/xtream/provider_seams.h"
#include "core/xtream/xtream_client.h"
#include "support/fake_clock.h"
#include "support/fake_player_api.h"
#include "support/fixtures.h"
#include "support/stalled_listener.h"

#include <QTimeZone>
#include <QUrl>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;
using test::FakePlayerApi;
using test::HttpTestServer;

namespace {

QByteArray xtreamFixture(const QString &name)
{
    return test::fixture(QStringLiteral("xtream/") + name);
}

// Gives a loopback address on a port where nothing listens, so a connection is refused at once
// instead of running into a timeout.
QString closedAddress()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
}

// Counts the requests that reach the gate, which every send and every repeat passes.
class CountingGate final : public ProviderRequestGate
{
public:
    explicit CountingGate(bool admit) : m_admit(admit) {}
    QCoro::Task<bool> anmelden() override
    {
        // Counted before the answer is given, so a refused request counts as well.
        ++calls;
        co_return m_admit;
    }
    int calls = 0;

private:
    bool m_admit;
};

class XtreamClientTest : public ::testing::Test
{
protected:
    // AdressWahl is one instance for the whole process. Each test starts with the fake clock and
    // the running server as its one address, whatever ran before.
    void SetUp() override
    {
        ASSERT_TRUE(api.start());
        AdressWahl::instance().setClock(&clock);
        AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    }

    // The singleton holds a pointer to the clock, which is a member of this fixture. It has to be
    // taken back here, before the fixture is destroyed, or the next use would read a dead object.
    // The gate is process-wide too and would otherwise go on counting or refusing in later tests.
    void TearDown() override
    {
        AdressWahl::instance().uebernehmen({}, {});
        AdressWahl::instance().setClock(nullptr);
        ProviderRequestGate::install(nullptr);
    }

    // Leaving out the second argument gives a configuration whose only known address is the base
    // itself; tests of the move between addresses pass the full list.
    XtreamConfig config(QString base, QStringList all = {}) const
    {
        XtreamConfig c;
        c.baseUrl = base;
        c.username = QStringLiteral("nutzer");
        c.password = QStringLiteral("geheim");
        c.alleAdressen = all.isEmpty() ? QStringList{base} : all;
        return c;
    }

    // Records the waits and returns at once; tests never sleep.
    XtreamClient::Delay recordWaits()
    {
        // The coroutine writes into the fixture through the captured this and awaits nothing, so a
        // client with this delay runs through its repeats without real time passing. The fake
        // clock does not move either.
        return [this](int ms) -> QCoro::Task<void> {
            waits << ms;
            co_return;
        };
    }

    FakePlayerApi api;
    test::FakeClock clock;
    QList<int> waits;
};

TEST(SourceKindTest, StoredFormsRoundTripAndUnknownTextIsXtream)
{
    for (SourceKind kind : {SourceKind::xtream, SourceKind::m3u, SourceKind::stalker, SourceKind::ard})
        EXPECT_EQ(sourceKindFrom(sourceKindName(kind)), kind);
    // Matching is case-sensitive: "M3U" in capitals counts as unknown and falls back to xtream,
    // just like the empty text and "portal".
    for (const char *text : {"", "M3U", "xtream", "portal"})
        EXPECT_EQ(sourceKindFrom(QString::fromLatin1(text)), SourceKind::xtream) << text;
}

TEST_F(XtreamClientTest, SendsCredentialsEncodedWithTheUserAgent)
{
    api.answer(QString(), R"({"user_info":{"status":"Active"}})");
    XtreamConfig c = config(api.baseUrl());
    c.username = QStringLiteral("ich@home");
    // Nearly every character here has a meaning of its own in a query: & and = separate fields, #
    // starts the fragment, + stands for a blank.
    c.password = QStringLiteral("a+b&c=d#e f/?");
    const auto account = QCoro::waitFor(XtreamClient(c, recordWaits()).getAccountInfo());

    ASSERT_TRUE(account.ok()) << account.error->message.toStdString();
    EXPECT_EQ(account.value.status, QStringLiteral("Active"));
    const HttpTestServer::Request &sent = api.server().requests().last();
    EXPECT_TRUE(sent.target.startsWith("/player_api.php?username=")) << sent.target.toStdString();
    EXPECT_EQ(sent.headers.value("user-agent"), "Tolvek/" TOLVEK_VERSION);
    // A "+" left bare would arrive as a blank.
    EXPECT_TRUE(sent.target.contains("a%2Bb%26c%3Dd%23e%20f%2F%3F")) << sent.target.toStdString();
    // Decoding once must give the password back exactly. Had it been encoded twice, a "%2B" would
    // be left here where the "+" belongs.
    EXPECT_EQ(api.queries().last().queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), c.password);
}

TEST_F(XtreamClientTest, RefusedConnectionIsSentThreeTimesWithGrowingWaitsThenFails)
{
    auto gate = std::make_shared<CountingGate>(true);
    ProviderRequestGate::install(gate);
    // Takes out the working address that SetUp entered, so only the closed port of the
    // configuration is left to ask.
    AdressWahl::instance().uebernehmen({}, {});

    const auto result = QCoro::waitFor(XtreamClient(config(closedAddress()), recordWaits()).getAccountInfo());

    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(result.error->http.has_value());
    EXPECT_EQ(result.error->http->art, HttpFehlerArt::verbindung);
    EXPECT_EQ(gate->calls, 3);
    // Three sends have two gaps between them: 600 ms after the first failure and 1200 ms after the
    // second. No wait follows the last one, because nothing is sent after it.
    EXPECT_EQ(waits, QList<int>({600, 1200}));
}

TEST_F(XtreamClientTest, BadStatusIsNotRepeated)
{
    api.answer(QString(), {HttpTestServer::Reply{500, "kaputt", {}, 0, false}});
    const auto result = QCoro::waitFor(XtreamClient(config(api.baseUrl()), recordWaits()).getAccountInfo());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->http->art, HttpFehlerArt::status);
    // The server was reached and did answer, so one request and no wait are expected, unlike with
    // a refused connection.
    EXPECT_EQ(api.server().requests().size(), 1);
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(XtreamClientTest, ReceiveTimeOutIsNotRepeated)
{
    api.answer(QString(), {HttpTestServer::Reply{200, R"({"user_info":{}})", {}, 2000, false}});
    // The reply is held back for 2000 ms while the client receives for at most 100 ms. The 5000 ms
    // for connecting stay out of reach, so the failure can only come from receiving.
    XtreamClient client(config(api.baseUrl()), recordWaits(), XtreamTimeouts{5000, 100});
    const auto result = QCoro::waitFor(client.getAccountInfo());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->http->art, HttpFehlerArt::empfangsTimeout);
    EXPECT_EQ(api.server().requests().size(), 1);
    EXPECT_TRUE(waits.isEmpty());
}

// An account reply of 200 MiB is refused long before it is in memory, and not fetched again.
TEST_F(XtreamClientTest, OversizedReplyIsRefused)
{
    // One block of 1 MiB is sent 200 times, so the test itself never holds the whole body.
    api.answer(QString(), {HttpTestServer::Reply{200, QByteArray(1 << 20, ' '), {}, 0, false, 200}});
    const auto result = QCoro::waitFor(XtreamClient(config(api.baseUrl()), recordWaits()).getAccountInfo());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->http->art, HttpFehlerArt::sonstiges);
    EXPECT_EQ(api.server().requests().size(), 1);
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(XtreamClientTest, ConnectTimeOutsAreRepeatedAndFailedOver)
{
    test::StalledListener stalled;
    ASSERT_TRUE(stalled.isReady());
    const QString dead = stalled.baseUrl();
    // The list is emptied before the new one is set, so nothing from SetUp carries over and the
    // stalled address is the current one.
    AdressWahl::instance().uebernehmen({}, {});
    AdressWahl::instance().uebernehmen({dead, api.baseUrl()}, {});
    // The address has been failing for 20 seconds already.
    AdressWahl::instance().gescheitertMit(dead);
    clock.advanceMs(20'000);
    api.answer(QString(), R"({"user_info":{"status":"Active"}})");
    XtreamClient client(config(dead, {dead, api.baseUrl()}), recordWaits(), XtreamTimeouts{100, 5000});

    const auto result = QCoro::waitFor(client.getAccountInfo());
    ASSERT_TRUE(result.ok()) << result.error->message.toStdString();
    EXPECT_EQ(result.value.status, QStringLiteral("Active"));
    // These are the same two waits as for a single refused address; moving on to the second
    // address adds none of its own. The working server then needs just one request.
    EXPECT_EQ(waits, QList<int>({600, 1200}));
    EXPECT_EQ(AdressWahl::instance().aktuell(), api.baseUrl());
    EXPECT_EQ(api.server().requests().size(), 1);
}

TEST_F(XtreamClientTest, RefusedGateSendsNothing)
{
    ProviderRequestGate::install(std::make_shared<CountingGate>(false));
    const auto result = QCoro::waitFor(XtreamClient(config(api.baseUrl()), recordWaits()).getLiveCategories());

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->message, QStringLiteral("Notaus: zu viele Anfragen an den Anbieter"));
    EXPECT_EQ(result.error->http->art, HttpFehlerArt::abgebrochen);
    // A refusal by the gate is final: nothing reaches the server, and it is not treated as a
    // connection failure that would be waited out and repeated.
    EXPECT_TRUE(api.server().requests().isEmpty());
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(XtreamClientTest, RequestsFollowTheCurrentAddress)
{
    // The configuration still names the first address; the failover already moved to the second.
    const QString old = closedAddress();
    // The modes make the second entry current straight away, so no failures have to be played
    // through and the clock need not move.
    AdressWahl::instance().uebernehmen({old, api.baseUrl()}, {AdressModus::aus, AdressModus::automatisch});
    api.answer(QString(), R"({"user_info":{}})");
    XtreamClient client(config(old, {old, api.baseUrl()}), recordWaits());

    ASSERT_TRUE(QCoro::waitFor(client.getAccountInfo()).ok());
    EXPECT_EQ(client.baseUrl(), api.baseUrl());
    EXPECT_EQ(api.server().requests().size(), 1);
}

TEST_F(XtreamClientTest, MovesToTheNextAddressOnlyAfterTwentySecondsOfFailures)
{
    const QString dead = closedAddress();
    AdressWahl::instance().uebernehmen({}, {});
    AdressWahl::instance().uebernehmen({dead, api.baseUrl()}, {});
    api.answer(QString(), R"({"user_info":{"status":"Active"}})");
    XtreamClient client(config(dead, {dead, api.baseUrl()}), recordWaits());

    // The recorded waits do not advance the fake clock, so all failures of this call fall on the
    // same moment. However many there are, no twenty seconds lie between them and the address must
    // stay.
    const auto early = QCoro::waitFor(client.getAccountInfo());
    EXPECT_FALSE(early.ok());
    EXPECT_EQ(AdressWahl::instance().aktuell(), dead);
    EXPECT_TRUE(api.server().requests().isEmpty());

    // Exactly the limit: the move is expected once twenty seconds are reached, not only after they
    // are exceeded.
    clock.advanceMs(20'000);
    const auto late = QCoro::waitFor(client.getAccountInfo());
    ASSERT_TRUE(late.ok());
    EXPECT_EQ(late.value.status, QStringLiteral("Active"));
    EXPECT_EQ(AdressWahl::instance().aktuell(), api.baseUrl());
    EXPECT_EQ(client.baseUrl(), api.baseUrl());
    EXPECT_EQ(api.server().requests().size(), 1);
}

TEST_F(XtreamClientTest, EmptyCategoryListIsFetchedOnceMore)
{
    const QByteArray filled = xtreamFixture(QStringLiteral("get_vod_categories.json"));
    ASSERT_FALSE(filled.isEmpty());
    const HttpTestServer::Reply empty{200, "[]", {}, 0, false};

    // The replies are served in this order, so the first request gets the empty list and the
    // repeat gets the filled one.
    api.answer(QStringLiteral("get_vod_categories"), {empty, {200, filled, {}, 0, false}});
    const auto second = QCoro::waitFor(XtreamClient(config(api.baseUrl()), recordWaits()).getVodCategories());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value.size(), 12);
    EXPECT_EQ(waits, QList<int>({1200}));

    api.answer(QStringLiteral("get_vod_categories"), {empty});
    const auto never = QCoro::waitFor(XtreamClient(config(api.baseUrl()), recordWaits()).getVodCategories());
    ASSERT_FALSE(never.ok());
    EXPECT_EQ(never.error->message, QStringLiteral("Kategorien konnten nicht geladen werden (get_vod_categories)."));
    // Two requests come from the first client and two from this one. A list that is still empty
    // the second time becomes an error, so callers cannot mistake it for a provider without
    // categories.
    EXPECT_EQ(api.actions().count(QStringLiteral("get_vod_categories")), 4);
}

TEST_F(XtreamClientTest, PlaylistAccessNeverAsksThePlayerApi)
{
    XtreamConfig c = config(api.baseUrl());
    c.kind = SourceKind::m3u;
    XtreamClient client(c, recordWaits());
    const VodItem film({.streamId = 7, .title = QStringLiteral("Heat")});

    EXPECT_TRUE(QCoro::waitFor(client.getLiveCategories()).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(client.getLiveStreams()).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(client.getVodStreams(QStringLiteral("1"))).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(client.getSeriesDetails(3)).value.episodes.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(client.getVodInfo(7)).value.empty());
    // With no details to fetch, the film that was passed in comes back, so a caller can show the
    // result without a special case.
    EXPECT_EQ(QCoro::waitFor(client.getVodDetails(film)).value.title(), film.title());
    EXPECT_TRUE(QCoro::waitFor(client.getShortEpg(7, 3)).value.isEmpty());
    EXPECT_FALSE(QCoro::waitFor(client.getAccountInfo()).value.status.has_value());
    // The server is running and is the current address, so a stray request would have shown up
    // here.
    EXPECT_TRUE(api.server().requests().isEmpty());
}

// A portal source as a later one will plug in.
class FakePortal final : public CatalogSource
{
public:
    QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams() override
    {
        ProviderResult<QList<VodItem>> result;
        // Category "10" starts with "1" and the third film has no category at all, so a filter for
        // "1" is right only if it compares the whole text.
        result.value = {VodItem({.streamId = 1, .categoryId = QStringLiteral("1")}),
                        VodItem({.streamId = 2, .categoryId = QStringLiteral("10")}), VodItem({.streamId = 3})};
        co_return result;
    }
    QCoro::Task<ProviderResult<QList<Episode>>> episodesOf(qint64) override
    {
        ProviderResult<QList<Episode>> result;
        // The seasons come mixed as 2, 1, 2. Grouping must give the keys 1 and 2 and keep episodes
        // 1 and 3 of season 2 in the order sent.
        result.value = {Episode({.id = 1, .season = 2}), Episode({.id = 2, .season = 1}),
                        Episode({.id = 3, .season = 2})};
        co_return result;
    }
};

TEST_F(XtreamClientTest, OtherSourcesAreAskedThroughTheirSeam)
{
    // The factory is registered for the whole process and outlives the client, which is why the
    // test ends by setting it back to nullptr.
    CatalogSource::registerFactory(SourceKind::stalker,
                                   [](const XtreamConfig &) { return std::make_shared<FakePortal>(); });
    XtreamConfig c = config(api.baseUrl());
    c.kind = SourceKind::stalker;
    XtreamClient client(c, recordWaits());

    // The method of the seam takes no category, so the client has to narrow the portal's full list
    // itself.
    const auto inOne = QCoro::waitFor(client.getVodStreams(QStringLiteral("1"))).value;
    ASSERT_EQ(inOne.size(), 1);
    EXPECT_EQ(inOne[0].streamId(), 1);
    EXPECT_EQ(QCoro::waitFor(client.getVodStreams()).value.size(), 3);

    const SeriesDetails details = QCoro::waitFor(client.getSeriesDetails(9)).value;
    EXPECT_EQ(details.episodes.keys(), QList<int>({1, 2}));
    ASSERT_EQ(details.episodes[2].size(), 2);
    EXPECT_EQ(details.episodes[2][0].id(), 1);
    EXPECT_EQ(details.episodes[2][1].id(), 3);
    EXPECT_TRUE(api.server().requests().isEmpty());
    CatalogSource::registerFactory(SourceKind::stalker, nullptr);
}

TEST_F(XtreamClientTest, CatchUpAddressUsesTheConfiguredBaseForEveryKind)
{
    const QString a = QStringLiteral("http://a.example:8080");
    const QString b = QStringLiteral("http://b.example:8080");
    const QDateTime start(QDate(2026, 3, 7), QTime(9, 5));
    for (SourceKind kind : {SourceKind::xtream, SourceKind::m3u}) {
        XtreamConfig c = config(a, {a, b});
        c.kind = kind;
        // The configured base a is used although AdressWahl currently points at the test server.
        // The 1 after the password is the length: the 0 passed in is written as 1.
        EXPECT_EQ(XtreamClient(c).timeshiftUrl(42, start, 0),
                  QStringLiteral("http://a.example:8080/timeshift/nutzer/geheim/1/2026-03-07:09-05/42.ts"));
    }
    // A start given in another zone is written on the local clock.
    const QDateTime fern(QDate(2026, 3, 7), QTime(9, 5), QTimeZone(14 * 3600));
    const XtreamClient client(config(a));
    // Both values are the same instant in different zones, so the addresses must be equal. On a
    // machine running on UTC, for example, 09:05 at 14 hours ahead becomes 19:05 of the day
    // before.
    EXPECT_EQ(client.timeshiftUrl(42, fern, 30), client.timeshiftUrl(42, fern.toLocalTime(), 30));
    EXPECT_FALSE(client.timeshiftUrl(42, fern, 30).contains(u"2026-03-07:09-05"));
}

TEST_F(XtreamClientTest, FacadeMayBeDroppedWhileARequestRuns)
{
    // The delay of 50 ms keeps the reply outstanding while the client is destroyed below.
    api.answer(QString(), {HttpTestServer::Reply{200, R"({"user_info":{"status":"Active"}})", {}, 50, false}});
    auto client = std::make_unique<XtreamClient>(config(api.baseUrl()), recordWaits());
    auto task = client->getAccountInfo();
    // From here on the running task must own everything it needs. A coroutine that still reached
    // through the client's this pointer would read freed memory when the reply arrives.
    client.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(task)).value.status, QStringLiteral("Active"));
}

} // namespace
