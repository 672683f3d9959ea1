/*
 * Checks StalkerSource against a fake portal: handshake for a token, profile, then lists and links
 * under that token. Token and lists are kept per portal and MAC outside the source objects, so the
 * tests clear them with forget() and count requests to tell a kept answer from a new one. Further
 * tests cover loosely typed JSON, paging with its limits, refused tokens, calls that overlap, and
 * the turning of a wrapped command into a playable link. The last test goes through XtreamClient
 * instead of the source.
 */
#include "core/models/stable_id.h"
#include "core/source/ard_source.h"
#include "core/source/stalker_source.h"
#include "core/xtream/xtream_client.h"
#include "core/xtream/xtream_config.h"
#include "support/fake_stalker_portal.h"

#include <gtest/gtest.h>

using namespace tolvek;
using test::FakeStalkerPortal;
using test::HttpTestServer;

namespace {

// Undoes the percent encoding, so a comparison sees the value as the portal would read it.
QByteArray decoded(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toUtf8();
}

// Keeps order and repetitions, so a comparison fixes the exact sequence of parameters.
QStringList keysOf(const QUrlQuery &query)
{
    QStringList keys;
    for (const auto &[key, value] : query.queryItems())
        keys << key;
    return keys;
}

// A reply without delay or hang-up, sent as it stands, for bodies that are not wrapped as a
// portal's JSON.
HttpTestServer::Reply plain(int status, QByteArray body)
{
    return HttpTestServer::Reply{status, std::move(body), {}, 0, false};
}

// Builds n films with consecutive ids as JSON texts: films(2) gives ids "1" and "2" with the
// commands /media/1.mpg and /media/2.mpg.
QList<QByteArray> films(int n, int from = 1)
{
    QList<QByteArray> items;
    for (int i = from; i < from + n; ++i)
        items << R"({"id":")" + QByteArray::number(i) + R"(","name":"Film )" + QByteArray::number(i) +
                     R"(","cmd":"/media/)" + QByteArray::number(i) + R"(.mpg"})";
    return items;
}

// Starts a portal for each test and clears kept tokens and lists on both sides of it, so that
// request counts start from nothing.
class StalkerSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StalkerSource::forget();
        ASSERT_TRUE(portal.start());
    }
    void TearDown() override { StalkerSource::forget(); }

    // The default MAC is in lower case with blanks around it, so tests that use it also pass
    // through the normalising to 00:1A:79:AB:CD:EF. Sources are cheap to make anew, as token and
    // lists do not live in them.
    StalkerSource source(const QString &mac = QStringLiteral(" 00:1a:79:ab:cd:ef "),
                         StalkerSource::Limits limits = StalkerSource::Limits())
    {
        XtreamConfig config;
        config.kind = SourceKind::stalker;
        config.baseUrl = portal.address();
        config.username = mac;
        return StalkerSource(config, limits);
    }

    /// The portal base as the source derives it from the entered address.
    QString base() const { return portal.address().chopped(3); }

    FakeStalkerPortal portal;
};

TEST_F(StalkerSourceTest, PresentsASetTopBoxAndCarriesTheTokenOfItsHandshake)
{
    portal.answerJs("get_all_channels", R"({"data":[{"id":"1","name":"Eins","cmd":"ffrt http://l/ch/1"}]})");
    const auto channels = QCoro::waitFor(source().getLiveStreams());
    ASSERT_TRUE(channels.ok());
    ASSERT_EQ(channels.value.size(), 1);

    const auto &requests = portal.requests();
    // Handshake, profile and list, in that order; the indexes below rely on it.
    ASSERT_EQ(requests.size(), 3);
    const QList<QUrlQuery> queries = portal.queries();
    EXPECT_EQ(keysOf(queries[0]), QStringList({"type", "action", "token", "JsHttpRequest"}));
    EXPECT_EQ(decoded(queries[0], "action"), "handshake");
    // The handshake has to carry an empty token parameter. Later requests have no such parameter
    // and send the token in the Authorization header.
    EXPECT_EQ(decoded(queries[0], "token"), "");
    EXPECT_EQ(decoded(queries[1], "action"), "get_profile");
    EXPECT_EQ(keysOf(queries[2]), QStringList({"type", "action", "JsHttpRequest"}));
    EXPECT_EQ(decoded(queries[2], "type"), "itv");
    EXPECT_EQ(decoded(queries[2], "JsHttpRequest"), "1-xml");

    for (const auto &request : requests) {
        // The "/c/" of the entered address is no part of the script's address, but ends the Referer.
        EXPECT_EQ(request.url().path(), QStringLiteral("/stalker_portal/portal.php"));
        EXPECT_EQ(request.headers.value("user-agent"),
                  "Mozilla/5.0 (QtEmbedded; U; Linux; C) AppleWebKit/533.3 (KHTML, like Gecko) MAG200 stbapp ver: 2 "
                  "rev: 250 Safari/533.3");
        EXPECT_EQ(request.headers.value("x-user-agent"), "Model: MAG250; Link: WiFi");
        EXPECT_EQ(request.headers.value("referer"), portal.address().toUtf8());
        EXPECT_EQ(request.headers.value("cookie"), "mac=00:1A:79:AB:CD:EF; stb_lang=de; timezone=Europe/Berlin");
    }
    // No token exists before the handshake is answered, so that request goes out without the
    // header.
    EXPECT_FALSE(requests[0].headers.contains("authorization"));
    EXPECT_EQ(requests[1].headers.value("authorization"), "Bearer tok-1");
    EXPECT_EQ(requests[2].headers.value("authorization"), "Bearer tok-1");

    // Token and channels are kept for the portal and MAC, whatever instance asks.
    EXPECT_EQ(QCoro::waitFor(source(QStringLiteral("00:1A:79:AB:CD:EF")).getLiveStreams()).value.size(), 1);
    // Still three requests: a new source with another spelling of the same MAC was served from
    // what is kept.
    EXPECT_EQ(portal.requests().size(), 3);
    StalkerSource::forget();
    QCoro::waitFor(source().getLiveStreams());
    EXPECT_EQ(portal.count("handshake"), 2);
    EXPECT_EQ(portal.count("get_all_channels"), 2);
}

TEST_F(StalkerSourceTest, ReadsChannelsWhateverKindTheirFieldsCome)
{
    // Eleven elements, four channels. Dropped are those with an empty command, an empty name, an
    // object as name or a list as command, and the three elements that are no objects. The
    // total_items value plays no part in the result.
    portal.answerJs("get_all_channels", R"({"total_items":5,"data":[
        {"id":"7","name":" Das Erste ","cmd":"ffrt http://l/ch/7","logo":"http://img/1.png","tv_genre_id":"3"},
        {"id":"abc","name":"Первый канал","cmd":" ffrt http://l/ch/abc ","logo":"2.png","tv_genre_id":5},
        {"id":9,"name":"Ohne Befehl","cmd":""},
        {"name":"","cmd":"ffrt http://l/ch/x"},
        {"id":10,"name":12345,"cmd":"ffrt http://l/ch/10","logo":" ","tv_genre_id":null},
        {"id":11,"name":{"x":1},"cmd":"ffrt http://l/ch/11"},
        {"id":12,"name":"Liste als Befehl","cmd":["ffrt http://l/ch/12"]},
        {"id":[13],"name":"Kanal ohne Id","cmd":"ffrt http://l/ch/13","logo":{"src":"x.png"},"tv_genre_id":[4]},
        "kein Objekt", null, 5]})");
    const QList<LiveChannel> channels = QCoro::waitFor(source().getLiveStreams()).value;
    ASSERT_EQ(channels.size(), 4);

    EXPECT_EQ(channels[0].streamId(), 7);
    EXPECT_EQ(channels[0].name(), QStringLiteral("Das Erste"));
    EXPECT_EQ(channels[0].url(), StalkerSource::wrap(QStringLiteral("ffrt http://l/ch/7")));
    EXPECT_EQ(channels[0].logo(), QStringLiteral("http://img/1.png"));
    EXPECT_EQ(channels[0].categoryId(), QStringLiteral("3"));

    // Not numeric: the hash of the trimmed command, the same at every load.
    EXPECT_EQ(channels[1].streamId(), stableId(u"ffrt http://l/ch/abc"));
    EXPECT_EQ(channels[1].name(), QStringLiteral("Первый канал"));
    // A relative logo is completed under the portal's base; the full address of the first channel
    // stays as it is.
    EXPECT_EQ(channels[1].logo(), base() + QStringLiteral("/misc/logos/320/2.png"));
    EXPECT_EQ(channels[1].categoryId(), QStringLiteral("5"));

    EXPECT_EQ(channels[2].streamId(), 10);
    EXPECT_EQ(channels[2].name(), QStringLiteral("12345"));
    EXPECT_EQ(channels[2].logo(), std::nullopt);
    // A null genre gives an empty category id, whereas the blank logo above gives an absent value.
    // Code that compares categories has to expect the empty text.
    EXPECT_EQ(channels[2].categoryId(), QString());
    EXPECT_FALSE(channels[2].archive());

    // A list or object where a text belongs has no text form: it reads as missing.
    EXPECT_EQ(channels[3].name(), QStringLiteral("Kanal ohne Id"));
    EXPECT_EQ(channels[3].streamId(), stableId(u"ffrt http://l/ch/13"));
    EXPECT_EQ(channels[3].logo(), std::nullopt);
    EXPECT_EQ(channels[3].categoryId(), QString());
}

TEST_F(StalkerSourceTest, ReadsALargeChannelListWhole)
{
    QByteArray data;
    // At about 134 bytes a channel the reply reaches some 800 kB, far more than one read from a
    // socket is likely to deliver.
    constexpr int kChannels = 6000;
    for (int i = 1; i <= kChannels; ++i)
        data += (i > 1 ? "," : "") + QByteArray(R"({"id":")") + QByteArray::number(i) + R"(","name":"Канал )" +
                QByteArray::number(i) + R"(","cmd":"ffrt http://l/ch/)" + QByteArray::number(i) +
                R"(","logo":"logo.png","tv_genre_id":"1","xmltv_id":"abcdefghijklmnopq"})";
    portal.answerJs("get_all_channels", "{\"data\":[" + data + "]}");
    const QList<LiveChannel> channels = QCoro::waitFor(source().getLiveStreams()).value;
    ASSERT_EQ(channels.size(), kChannels);
    // The last channel is checked because a reply cut short would lose its end first.
    EXPECT_EQ(channels.last().name(), QStringLiteral("Канал %1").arg(kChannels));
    EXPECT_EQ(channels.last().streamId(), kChannels);
}

TEST_F(StalkerSourceTest, ReadsGenresAndCategoriesInBothShapes)
{
    // Genres come as a bare array, categories under "data". Of the five genres two remain: the "*"
    // entry, the one without an id and the one without a title are dropped. "name" serves where
    // "title" is missing, and "title" wins where both are present.
    portal.answerJs("get_genres", R"([{"id":"*","title":"Alle"},{"id":"1","title":" Nachrichten "},
        {"id":2,"name":"Sport"},{"id":"","title":"Leer"},{"id":"3","title":""}])");
    portal.answerJs("get_categories", R"({"data":[{"id":"10","title":"Kino","name":"unbenutzt"}]})");

    StalkerSource s = source();
    const auto live = QCoro::waitFor(s.categoriesFor(QStringLiteral("live")));
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live.value.size(), 2);
    EXPECT_EQ(live.value[0].id, QStringLiteral("1"));
    EXPECT_EQ(live.value[0].name, QStringLiteral("Nachrichten"));
    EXPECT_EQ(live.value[1].id, QStringLiteral("2"));
    EXPECT_EQ(live.value[1].name, QStringLiteral("Sport"));
    // The portal sends no counts, so the count stays absent instead of becoming zero.
    EXPECT_EQ(live.value[1].count, std::nullopt);

    const auto films = QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).value;
    ASSERT_EQ(films.size(), 1);
    EXPECT_EQ(films[0].name, QStringLiteral("Kino"));
    QCoro::waitFor(s.categoriesFor(QStringLiteral("series")));

    QList<QByteArray> asked;
    // Leaves out the handshake and the profile request, which also starts with "get_".
    for (const QUrlQuery &query : portal.queries())
        if (decoded(query, "action").startsWith("get_") && decoded(query, "action") != "get_profile")
            asked << decoded(query, "type") + " " + decoded(query, "action");
    EXPECT_EQ(asked, QList<QByteArray>({"itv get_genres", "vod get_categories", "series get_categories"}));

    // Kept per kind.
    QCoro::waitFor(s.categoriesFor(QStringLiteral("live")));
    QCoro::waitFor(s.categoriesFor(QStringLiteral("vod")));
    // Still three requests after two more calls, so both were answered from what is kept.
    EXPECT_EQ(portal.count("get_genres") + portal.count("get_categories"), 3);
}

TEST_F(StalkerSourceTest, AReplyThatIsNotThePortalsFailsAndIsTriedAgain)
{
    // Some replies are no JSON or end too early; others are valid JSON of the wrong shape: "js" as
    // a text, "data" as an object, an array at the top. None of them may pass for an empty list,
    // which a user could not tell from a portal without channels.
    const QList<HttpTestServer::Reply> broken{
        plain(200, "Authorization failed."),
        plain(200, "<html><body>Wartung</body></html>"),
        plain(200, R"({"js":{"data":[{"id":"1","name":"Eins","cmd":"ffrt 1"})"),
        plain(200, R"({"js":"data"})"),
        plain(200, R"({"js":{"data":{"1":"Eins"}}})"),
        plain(200, R"([{"js":[]}])"),
        plain(200, ""),
        plain(500, "Internal Server Error"),
        plain(404, "not found"),
    };
    for (const HttpTestServer::Reply &reply : broken) {
        SCOPED_TRACE(reply.body.toStdString());
        // Without it the good answers from the previous round would still be kept, and the broken
        // reply would not be requested.
        StalkerSource::forget();
        portal.answer("get_all_channels", reply);
        portal.answer("get_categories", reply);
        StalkerSource s = source();
        const auto channels = QCoro::waitFor(s.getLiveStreams());
        EXPECT_FALSE(channels.ok());
        EXPECT_FALSE(QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).ok());

        // The same source is asked again after the portal has recovered: a failure must not stay
        // behind.
        portal.answerJs("get_all_channels", R"({"data":[{"id":"1","name":"Eins","cmd":"ffrt 1"}]})");
        portal.answerJs("get_categories", R"([{"id":"1","title":"Kino"}])");
        EXPECT_EQ(QCoro::waitFor(s.getLiveStreams()).value.size(), 1);
        EXPECT_EQ(QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).value.size(), 1);
    }

    // A portal that cannot be reached at all.
    XtreamConfig gone;
    gone.kind = SourceKind::stalker;
    gone.baseUrl = QStringLiteral("http://127.0.0.1:%1/c/").arg(HttpTestServer::closedPort());
    gone.username = QStringLiteral("00:1A:79:00:00:01");
    const auto unreachable = QCoro::waitFor(StalkerSource(gone).getVodStreams());
    ASSERT_FALSE(unreachable.ok());
    // A transport failure carries its HTTP error along, so the caller can tell an unreachable
    // portal from one that gave a wrong answer.
    ASSERT_TRUE(unreachable.error->http.has_value());
    EXPECT_EQ(unreachable.error->http->art, HttpFehlerArt::verbindung);
}

TEST_F(StalkerSourceTest, APortalThatHandsOutNoTokenFailsEveryList)
{
    // Five answers without a usable token: empty, missing, an object, no object under "js", and no
    // JSON.
    for (const QByteArray &handshake :
         {QByteArray(R"({"js":{"token":""}})"), QByteArray(R"({"js":{"random":"x"}})"),
          QByteArray(R"({"js":{"token":{"t":"x"}}})"), QByteArray(R"({"js":[]})"), QByteArray("Access denied")}) {
        SCOPED_TRACE(handshake.toStdString());
        StalkerSource::forget();
        portal.clearRequests();
        portal.answer("handshake", plain(200, handshake));
        StalkerSource s = source();
        const auto live = QCoro::waitFor(s.getLiveStreams());
        const auto films = QCoro::waitFor(s.getVodStreams());
        const auto series = QCoro::waitFor(s.getSeries());
        const auto episodes = QCoro::waitFor(s.episodesOf(1));
        const auto categories = QCoro::waitFor(s.categoriesFor(QStringLiteral("live")));
        for (bool ok : {live.ok(), films.ok(), series.ok(), episodes.ok(), categories.ok()})
            EXPECT_FALSE(ok);
        const QString wrapped = StalkerSource::wrap(QStringLiteral("ffrt http://l/ch/1"));
        EXPECT_FALSE(QCoro::waitFor(s.createLink(wrapped)).ok());
        // Equal counts mean that the requests were handshakes and nothing else: no list or link is
        // asked for without a token.
        EXPECT_EQ(portal.count("handshake"), portal.requests().size());
    }
}

// Every form the setup accepts reaches the portal as a set-top box sends it: upper case, its pairs joined by colons.
// Anything else, and above all anything that would add to the Cookie header, reaches no portal.
TEST_F(StalkerSourceTest, AMacReachesThePortalInTheFormOfASetTopBoxOrNotAtAll)
{
    struct Case
    {
        const char *mac;
        const char *sent; ///< none: no request
    };
    // Accepted are six pairs of hex digits, joined by colons or hyphens, even mixed, or written
    // without any separator. A partial set of separators, a doubled one, other characters between
    // the pairs, a missing digit or anything appended is refused. Blanks around the whole are
    // trimmed.
    const Case cases[] = {
        {"00:1A:79:AB:CD:02", "00:1A:79:AB:CD:02"},
        {" 00:1a:79:ab:cd:02 ", "00:1A:79:AB:CD:02"},
        {"00-1A-79-AB-CD-02", "00:1A:79:AB:CD:02"},
        {"00-1a-79-ab-cd-02", "00:1A:79:AB:CD:02"},
        {"00:1A-79:AB-CD:02", "00:1A:79:AB:CD:02"},
        {"001A79ABCD02", "00:1A:79:AB:CD:02"},
        {"00:1A:79:AB:CD:0", nullptr},
        {"00:1A:79:AB:CD:02:00", nullptr},
        {"00:1A:79ABCD02", nullptr},
        {"00--1A-79-AB-CD-02", nullptr},
        {"00.1A.79.AB.CD.02", nullptr},
        {"00 1A 79 AB CD 02", nullptr},
        {"00:1G:79:AB:CD:02", nullptr},
        {"00:1A:79:AB:CD:02; token=x", nullptr},
        {"00:1A:79:AB:CD:02\r\nX-Evil: 1", nullptr},
        {"", nullptr},
    };
    portal.answerJs("get_all_channels", R"({"data":[{"id":"1","name":"Eins","cmd":"ffrt 1"}]})");
    for (const Case &c : cases) {
        const QString mac = QString::fromUtf8(c.mac);
        SCOPED_TRACE(c.mac);
        StalkerSource::forget();
        portal.clearRequests();
        // The check offered to callers and the source itself must agree: a MAC is valid exactly
        // when it leads to requests.
        EXPECT_EQ(StalkerSource::isValidMac(mac), c.sent != nullptr);
        const auto channels = QCoro::waitFor(source(mac).getLiveStreams());
        EXPECT_EQ(channels.ok(), c.sent != nullptr);
        if (!c.sent) {
            // Not even a handshake goes out for a refused MAC.
            EXPECT_TRUE(portal.requests().isEmpty());
            continue;
        }
        EXPECT_EQ(channels.value.size(), 1);
        // Kept data was cleared at the top of the round, so an accepted form needs handshake,
        // profile and list again.
        EXPECT_EQ(portal.requests().size(), 3);
        for (const auto &request : portal.requests())
            EXPECT_EQ(request.headers.value("cookie"),
                      QByteArray("mac=") + c.sent + "; stb_lang=de; timezone=Europe/Berlin");
    }

    // One device, whatever form it was written in: its token and lists are kept once.
    StalkerSource::forget();
    portal.clearRequests();
    QCoro::waitFor(source(QStringLiteral("00-1A-79-AB-CD-02")).getLiveStreams());
    QCoro::waitFor(source(QStringLiteral("00:1a:79:ab:cd:02")).getLiveStreams());
    EXPECT_EQ(portal.count("handshake"), 1);
    EXPECT_EQ(portal.count("get_all_channels"), 1);
}

TEST_F(StalkerSourceTest, CallersWhileAListIsReadShareOneReading)
{
    portal.answerJs("get_all_channels", R"({"data":[{"id":"1","name":"Eins","cmd":"ffrt 1"}]})");
    // Twenty films at 14 a page take two pages.
    portal.listings.insert("vod", {films(20), 14, "\"20\"", {}});
    portal.listings.insert("series",
                           {{R"({"id":"3","name":"Serie","cmd":"/media/s.mpg","series":[1,2]})"}, 14, {}, {}});
    StalkerSource one = source();
    StalkerSource other = source(QStringLiteral("00:1A:79:AB:CD:EF"));

    // Six calls start before one is awaited, so they overlap. The two sources spell the MAC
    // differently, which must not keep them from sharing.
    auto live1 = one.getLiveStreams();
    auto live2 = other.getLiveStreams();
    auto films1 = one.getVodStreams();
    auto films2 = other.getVodStreams();
    auto series1 = one.getSeries();
    // Episodes are part of the series list, so this call has to join the reading that getSeries()
    // has begun.
    auto episodes1 = other.episodesOf(3);
    EXPECT_EQ(QCoro::waitFor(std::move(live1)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(live2)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(films1)).value.size(), 20);
    EXPECT_EQ(QCoro::waitFor(std::move(films2)).value.size(), 20);
    EXPECT_EQ(QCoro::waitFor(std::move(series1)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(episodes1)).value.size(), 2);

    EXPECT_EQ(portal.count("get_all_channels"), 1);
    QList<QByteArray> pagesRead;
    for (const QUrlQuery &query : portal.queries())
        if (decoded(query, "action") == "get_ordered_list")
            pagesRead << decoded(query, "type") + " " + decoded(query, "p");
    // Films and series are read at the same time and their requests may interleave in any order;
    // sorting makes the comparison stable.
    std::sort(pagesRead.begin(), pagesRead.end());
    EXPECT_EQ(pagesRead, QList<QByteArray>({"series 1", "vod 1", "vod 2"}));
}

TEST_F(StalkerSourceTest, RenewsARejectedTokenOncePerCall)
{
    portal.answerJs("get_categories", R"([{"id":"1","title":"Kino"}])");
    StalkerSource s = source();
    // Called for its side effect: it makes the source obtain and keep "tok-1".
    QCoro::waitFor(s.getLiveStreams());
    // The next handshake will hand out "tok-2", while the kept "tok-1" is refused from now on.
    portal.token = "tok-2";
    portal.expireToken();
    portal.clearRequests();

    EXPECT_EQ(QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).value.size(), 1);
    QList<QByteArray> sent;
    for (const auto &request : portal.requests())
        sent << decoded(QUrlQuery(request.url()), "action") + " " + request.headers.value("authorization");
    // The refused request, a new handshake, the profile under the new token, then the same request
    // again. "handshake " ends in a blank because it has no Authorization header, so the old token
    // is not sent along.
    EXPECT_EQ(sent, QList<QByteArray>({"get_categories Bearer tok-1", "handshake ", "get_profile Bearer tok-2",
                                       "get_categories Bearer tok-2"}));

    // A portal that keeps refusing gets one renewal and one repeat, then the call gives up.
    for (int status : {401, 403}) {
        StalkerSource::forget();
        portal.clearRequests();
        portal.answer("get_categories", plain(status, "Forbidden"));
        const auto refused = QCoro::waitFor(s.categoriesFor(QStringLiteral("vod")));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error->http->status, status);
        // One handshake because the token was forgotten, one as the renewal. A loop without this
        // bound would go on for as long as the portal refuses.
        EXPECT_EQ(portal.count("handshake"), 2) << status;
        EXPECT_EQ(portal.count("get_categories"), 2) << status;
    }
}

TEST_F(StalkerSourceTest, AFailedProfileEndsTheCallButTheTokenServesTheNext)
{
    portal.answer("get_profile", plain(500, "Internal Server Error"));
    portal.answerJs("get_genres", R"([{"id":"1","title":"Nachrichten"}])");
    StalkerSource s = source();
    // The call stops at the failed profile, before the genres are requested; the count of one
    // below confirms it.
    EXPECT_FALSE(QCoro::waitFor(s.categoriesFor(QStringLiteral("live"))).ok());
    // The profile would still answer 500, yet this call succeeds on the kept token and without a
    // second handshake.
    EXPECT_EQ(QCoro::waitFor(s.categoriesFor(QStringLiteral("live"))).value.size(), 1);
    EXPECT_EQ(portal.count("handshake"), 1);
    EXPECT_EQ(portal.count("get_genres"), 1);
}

TEST_F(StalkerSourceTest, PagesUntilTheTotalThePortalReports)
{
    struct Case
    {
        const char *name;
        FakeStalkerPortal::Listing listing;
        int pages;
        int items;
    };
    // 50 films at 14 a page need 14 + 14 + 14 + 8, so four pages. Without a readable total,
    // reading ends after the first page. With a total of 100 but 30 films there are three full
    // pages, and the empty fourth ends the reading; without that stop the source would ask on for
    // the missing 70.
    const QList<Case> cases{
        {"50 at 14 a page", {films(50), 14, "\"50\"", {}}, 4, 50},
        {"total as a number", {films(20), 10, "20", {}}, 2, 20},
        {"no total", {films(50), 14, {}, {}}, 1, 14},
        {"total not a number", {films(50), 14, "\"viele\"", {}}, 1, 14},
        {"total above what is there", {films(30), 10, "\"100\"", {}}, 4, 30},
        {"nothing there", {{}, 14, "\"0\"", {}}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StalkerSource::forget();
        portal.clearRequests();
        portal.listings.insert("vod", c.listing);
        const auto result = QCoro::waitFor(source().getVodStreams());
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.value.size(), c.items);
        EXPECT_EQ(portal.count("get_ordered_list"), c.pages);
    }

    // Index 2 is the first page, behind handshake and profile.
    const QUrlQuery first = portal.queries().at(2);
    EXPECT_EQ(keysOf(first), QStringList({"type", "action", "category", "sortby", "p", "JsHttpRequest"}));
    EXPECT_EQ(decoded(first, "category"), "*");
    EXPECT_EQ(decoded(first, "sortby"), "added");
    EXPECT_EQ(decoded(first, "p"), "1");
}

TEST_F(StalkerSourceTest, StopsPagingAtItsCapWhateverTotalIsClaimed)
{
    // One film a page makes items and pages the same number. The portal has 50 more than the cap
    // and claims a million, so neither the end of the data nor the total can stop the reading
    // first.
    portal.listings.insert("series", {films(StalkerSource::kMaxPages + 50), 1, "\"1000000\"", {}});
    EXPECT_EQ(QCoro::waitFor(source().getSeries()).value.size(), StalkerSource::kMaxPages);
    EXPECT_EQ(portal.count("get_ordered_list"), StalkerSource::kMaxPages);
}

TEST_F(StalkerSourceTest, AListCutShortByAFailureIsShownButReadAgainNextTime)
{
    // Pages from the third on fail: two good pages give 28 films, and the failed request is the
    // third one counted.
    portal.listings.insert("vod", {films(50), 14, "\"50\"", 3});
    StalkerSource s = source();
    const auto cut = QCoro::waitFor(s.getVodStreams());
    EXPECT_TRUE(cut.ok());
    EXPECT_EQ(cut.value.size(), 28);
    EXPECT_EQ(portal.count("get_ordered_list"), 3);

    portal.listings["vod"].brokenFromPage.reset();
    EXPECT_EQ(QCoro::waitFor(s.getVodStreams()).value.size(), 50);
    // Three requests from before plus all four pages again: reading starts over at page one and
    // does not resume at the gap.
    EXPECT_EQ(portal.count("get_ordered_list"), 7);
    EXPECT_EQ(QCoro::waitFor(s.getVodStreams()).value.size(), 50);
    // Now the list is whole and therefore kept.
    EXPECT_EQ(portal.count("get_ordered_list"), 7);

    // Broken from the first page on there is no list at all.
    portal.listings.insert("series", {films(5), 14, "\"5\"", 1});
    // Without a first page there is nothing to show, so the result is an error instead of an empty
    // list.
    EXPECT_FALSE(QCoro::waitFor(s.getSeries()).ok());
    EXPECT_FALSE(QCoro::waitFor(s.episodesOf(1)).ok());
    portal.listings["series"].brokenFromPage.reset();
    EXPECT_EQ(QCoro::waitFor(s.getSeries()).value.size(), 5);
}

TEST_F(StalkerSourceTest, AListPastItsLimitsIsShownAsFarAsReadAndNotKept)
{
    struct Case
    {
        const char *name;
        StalkerSource::Limits limits;
        int items;
        int pages;
    };
    // 50 films at 14 a page: pages of 14, 14, 14 and 8 items; the first three replies come to 2,289 bytes.
    const Case cases[] = {
        {"room for 30 items", {30, 1ll << 30}, 30, 3},
        {"room for exactly all", {50, 1ll << 30}, 50, 4},
        {"room for three pages of bytes", {1000, 2500}, 42, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StalkerSource::forget();
        portal.clearRequests();
        portal.listings.insert("vod", {films(50), 14, "\"50\"", {}});
        StalkerSource s = source(QStringLiteral("00:1A:79:AB:CD:EF"), c.limits);
        const auto first = QCoro::waitFor(s.getVodStreams());
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(first.value.size(), c.items);
        EXPECT_EQ(portal.count("get_ordered_list"), c.pages);
        // Asked again to see from the request count whether the first result was kept.
        QCoro::waitFor(s.getVodStreams());
        // Only a whole list is kept.
        EXPECT_EQ(portal.count("get_ordered_list"), c.items == 50 ? c.pages : 2 * c.pages);
    }

    StalkerSource::forget();
    portal.answerJs("get_all_channels", R"({"data":[{"id":"1","name":"Eins","cmd":"ffrt 1"},
        {"id":"2","name":"Zwei","cmd":"ffrt 2"},{"id":"3","name":"Drei","cmd":"ffrt 3"}]})");
    // The item limit holds for channels too: two of three are shown, and a second call reads them
    // again.
    StalkerSource narrow = source(QStringLiteral("00:1A:79:AB:CD:EF"), {2, 1ll << 30});
    EXPECT_EQ(QCoro::waitFor(narrow.getLiveStreams()).value.size(), 2);
    QCoro::waitFor(narrow.getLiveStreams());
    EXPECT_EQ(portal.count("get_all_channels"), 2);
}

TEST_F(StalkerSourceTest, ReadsFilmsWithTheirFields)
{
    // The third film has a blank command and is dropped, as it could not be played. For the
    // picture "screenshot_uri" goes before "pic", and a relative one is completed like a channel's
    // logo.
    portal.listings.insert(
        "vod", {{R"({"id":"12","name":" Film A ","cmd":"/media/12.mpg","year":"2019","description":"Ein Film",
                   "screenshot_uri":"shots/12.jpg","pic":"http://img/unbenutzt.jpg","category_id":"4"})",
                 R"({"id":"x1","name":"Film B","cmd":" /media/x1.mpg ","year":"n/a","description":"  ",
                   "pic":"http://img/b.jpg","category_id":7})",
                 R"({"id":"2","name":"Ohne Befehl","cmd":" "})"},
                14,
                "3",
                {}});
    const QList<VodItem> items = QCoro::waitFor(source().getVodStreams()).value;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].streamId(), 12);
    EXPECT_EQ(items[0].title(), QStringLiteral("Film A"));
    EXPECT_EQ(items[0].url(), StalkerSource::wrap(QStringLiteral("/media/12.mpg")));
    EXPECT_EQ(items[0].year(), 2019);
    EXPECT_EQ(items[0].synopsis(), QStringLiteral("Ein Film"));
    EXPECT_EQ(items[0].icon(), base() + QStringLiteral("/misc/logos/320/shots/12.jpg"));
    EXPECT_EQ(items[0].categoryId(), QStringLiteral("4"));
    EXPECT_FALSE(items[0].adult());

    // The id "x1" is not numeric, so the hash of the trimmed command takes its place.
    EXPECT_EQ(items[1].streamId(), stableId(u"/media/x1.mpg"));
    // A year that is no number and a description of blanks both read as absent.
    EXPECT_EQ(items[1].year(), std::nullopt);
    EXPECT_EQ(items[1].synopsis(), std::nullopt);
    EXPECT_EQ(items[1].icon(), QStringLiteral("http://img/b.jpg"));
    EXPECT_EQ(items[1].categoryId(), QStringLiteral("7"));
}

TEST_F(StalkerSourceTest, ReadsSeriesWithTheirEpisodesAndPlaysAnEpisode)
{
    // The "series" array lists the episodes of a series, as numbers or texts in any mixture. One
    // series has an empty array and one has no id.
    portal.listings.insert("series",
                           {{R"({"id":"3","name":"Serie A","cmd":"/media/s3.mpg","series":[1,2,"3"],"year":"2020",
                                "category_id":"9","description":"Drei Folgen"})",
                             R"({"id":"y","name":"Serie B","cmd":"/media/y.mpg","series":[]})",
                             R"({"name":"Serie C","cmd":"/media/c.mpg","series":["a","b"]})"},
                            14,
                            "\"3\"",
                            {}});
    StalkerSource s = source();
    // Asked for first, the episodes read the series list themselves.
    const QList<Episode> episodes = QCoro::waitFor(s.episodesOf(3)).value;
    ASSERT_EQ(episodes.size(), 3);
    // An episode id is the hash of series id and episode, joined by a hyphen, since the portal
    // gives episodes no id of their own.
    EXPECT_EQ(episodes[1].id(), stableId(u"3-2"));
    EXPECT_EQ(episodes[1].title(), QStringLiteral("Folge 2"));
    EXPECT_EQ(episodes[1].season(), 1);
    EXPECT_EQ(episodes[1].episodeNumber(), 2);
    // The episodes share the command of their series, so the wrapped address has to carry the
    // episode as well; otherwise they could not be told apart when a link is created.
    EXPECT_EQ(episodes[1].url(), StalkerSource::wrap(QStringLiteral("/media/s3.mpg"), QStringLiteral("2")));
    EXPECT_EQ(episodes[2].title(), QStringLiteral("Folge 3"));

    const QList<SeriesItem> series = QCoro::waitFor(s.getSeries()).value;
    // Still one list request: episodesOf() above already read the series, and getSeries() uses
    // that reading.
    EXPECT_EQ(portal.count("get_ordered_list"), 1);
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].seriesId(), 3);
    EXPECT_EQ(series[0].title(), QStringLiteral("Serie A"));
    EXPECT_EQ(series[0].year(), 2020);
    EXPECT_EQ(series[0].plot(), QStringLiteral("Drei Folgen"));
    EXPECT_EQ(series[0].categoryId(), QStringLiteral("9"));
    EXPECT_EQ(series[0].lastModified(), QString());
    // Without an id in the reply, the hash of the name identifies the series.
    EXPECT_EQ(series[2].seriesId(), stableId(u"Serie C"));
    EXPECT_TRUE(QCoro::waitFor(s.episodesOf(stableId(u"y"))).value.isEmpty());
    const QList<Episode> lettered = QCoro::waitFor(s.episodesOf(series[2].seriesId())).value;
    ASSERT_EQ(lettered.size(), 2);
    // "b" is no number, so the position in the array counts; the letter remains visible in the
    // title.
    EXPECT_EQ(lettered[1].episodeNumber(), 2);
    EXPECT_EQ(lettered[1].title(), QStringLiteral("Folge b"));

    portal.answerJs("create_link", R"({"id":"1","cmd":"ffmpeg http://cdn/s3e2.mp4"})");
    // The word in front of the address in the portal's answer is removed; the caller gets the bare
    // address.
    EXPECT_EQ(QCoro::waitFor(s.createLink(episodes[1].url())).value, QStringLiteral("http://cdn/s3e2.mp4"));
    const QUrlQuery link = portal.queries().last();
    EXPECT_EQ(keysOf(link),
              QStringList({"type", "action", "cmd", "series", "forced_storage", "disable_ad", "JsHttpRequest"}));
    EXPECT_EQ(decoded(link, "type"), "vod");
    EXPECT_EQ(decoded(link, "cmd"), "/media/s3.mpg");
    // The episode unwrapped from the address travels as its own parameter, next to the command.
    EXPECT_EQ(decoded(link, "series"), "2");
    EXPECT_EQ(decoded(link, "forced_storage"), "undefined");
    EXPECT_EQ(decoded(link, "disable_ad"), "0");
}

TEST_F(StalkerSourceTest, ResolvesAChannelToTheLinkThePortalCreates)
{
    // Characters that a query must carry encoded reach the portal as the command holds them.
    const QString command = QStringLiteral("ffrt http://l/ch?id=1&q=a+b");
    const QString wrapped = StalkerSource::wrap(command);
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("stalker://")));
    EXPECT_TRUE(StalkerSource::isWrapped(wrapped));

    // `createLink` says why there is no link: the transport's failure when the portal was not reached or answered
    // with an error status, none when it answered without a link.
    enum class Failure { none, noLink, status, noAnswer };
    struct Case
    {
        HttpTestServer::Reply reply;
        QString expected;
        Failure failure;
    };
    HttpTestServer::Reply down = plain(200, {});
    // The server closes the connection instead of answering, which must read as a connection
    // failure.
    down.hangUp = true;
    // A link is accepted with or without a word in front of it, and blanks around it are trimmed.
    // An empty "cmd", a text in place of the object and a body that is no JSON count as no link.
    // The expected text matters for the two successful rows.
    const QList<Case> cases{
        {plain(200, R"({"js":{"cmd":"ffmpeg http://cdn/live/1.ts"}})"), QStringLiteral("http://cdn/live/1.ts"),
         Failure::none},
        {plain(200, R"({"js":{"cmd":" http://cdn/live/2.ts "}})"), QStringLiteral("http://cdn/live/2.ts"),
         Failure::none},
        {plain(200, R"({"js":{"cmd":""}})"), wrapped, Failure::noLink},
        {plain(200, R"({"js":"ffmpeg http://cdn/live/3.ts"})"), wrapped, Failure::noLink},
        {plain(200, "Link creation failed"), wrapped, Failure::noLink},
        {plain(500, "boom"), wrapped, Failure::status},
        {down, wrapped, Failure::noAnswer},
    };
    StalkerSource s = source();
    for (const Case &c : cases) {
        // The body of the hang-up reply is empty, so that row needs a name of its own in the
        // trace.
        SCOPED_TRACE(c.reply.hangUp ? std::string("hang-up") : c.reply.body.toStdString());
        portal.answer("create_link", c.reply);
        const ProviderResult<QString> link = QCoro::waitFor(s.createLink(wrapped));
        const QUrlQuery query = portal.queries().last();
        EXPECT_EQ(decoded(query, "type"), "itv");
        EXPECT_EQ(decoded(query, "cmd"), command.toUtf8());
        // The address was wrapped without an episode, so the parameter is absent and not sent
        // empty.
        EXPECT_FALSE(query.hasQueryItem(QStringLiteral("series")));

        EXPECT_EQ(link.ok(), c.failure == Failure::none);
        if (link.ok()) {
            EXPECT_EQ(link.value, c.expected);
            continue;
        }
        // An HTTP error is attached only if the transport failed; a reply that merely lacks a link
        // has none.
        EXPECT_EQ(link.error->http.has_value(), c.failure == Failure::status || c.failure == Failure::noAnswer);
        if (link.error->http) {
            EXPECT_EQ(link.error->http->art,
                      c.failure == Failure::status ? HttpFehlerArt::status : HttpFehlerArt::verbindung);
            // Status 0 stands for a connection that ended without any status line.
            EXPECT_EQ(link.error->http->status, c.failure == Failure::status ? 500 : 0);
        }
    }

    // An address that is not the portal's goes back untouched, and one whose command cannot be read fails; neither
    // makes a request.
    portal.clearRequests();
    EXPECT_EQ(QCoro::waitFor(s.createLink(QStringLiteral("http://cdn/film.mp4"))).value,
              QStringLiteral("http://cdn/film.mp4"));
    // The first text is no Base64 at all. The second decodes, but to the bytes FF FE, which are
    // not valid UTF-8 and so give no command.
    for (const QString &unreadable :
         {QStringLiteral("stalker://%%%"),
          QStringLiteral("stalker://") +
              QString::fromLatin1(QByteArray("\xff\xfe").toBase64(QByteArray::Base64UrlEncoding))})
        EXPECT_FALSE(QCoro::waitFor(s.createLink(unreadable)).ok());
    EXPECT_TRUE(portal.requests().isEmpty());
}

TEST_F(StalkerSourceTest, TheFacadeServesPortalAndBroadcasterAccessesFromTheirSources)
{
    StalkerSource::anmelden();
    ArdSource::anmelden();
    portal.listings.insert("vod", {films(3), 14, "\"3\"", {}});
    // Puts a category into the second film, id 2, by inserting the field in front of its "name".
    portal.listings["vod"].items[1].replace(R"("name")", R"("category_id":"4","name")");
    portal.listings.insert("series",
                           {{R"({"id":"3","name":"Serie","cmd":"/media/s.mpg","series":["1","2"]})"}, 14, {}, {}});
    XtreamConfig config;
    config.kind = SourceKind::stalker;
    config.baseUrl = portal.address();
    config.username = QStringLiteral("00:1A:79:00:00:01");
    XtreamClient client(config);

    const auto category = QCoro::waitFor(client.getVodStreams(QStringLiteral("4")));
    ASSERT_TRUE(category.ok());
    ASSERT_EQ(category.value.size(), 1) << "only the films of the category";
    EXPECT_EQ(category.value[0].streamId(), 2);
    EXPECT_EQ(QCoro::waitFor(client.getVodStreams()).value.size(), 3);
    // The facade groups episodes by season; a portal series has its episodes in season 1, hence
    // the key below.
    const auto details = QCoro::waitFor(client.getSeriesDetails(3));
    ASSERT_TRUE(details.ok());
    EXPECT_EQ(details.value.episodes.value(1).size(), 2);

    config.kind = SourceKind::ard;
    // Changing the kind is enough to have the next client served by the other source; the first
    // client is not involved.
    const auto live = QCoro::waitFor(XtreamClient(config).getLiveCategories());
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value[0].name, QStringLiteral("Live"));
}

} // namespace
