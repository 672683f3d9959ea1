/*
 * Runs the HTTP client against a small local server and checks how each transfer ends: with a
 * body, or with an error that has a kind, a message and a host. The tests cover the limits for
 * connecting, silence, total time and body size, as well as streaming into a target, cancelling
 * and the hooks around a request. Each one registers its replies on the fixture's server, sends
 * through a client and waits for the task to finish. Replies are scripted so that a single limit
 * can end the request, which ties the observed error to that limit.
 */
#include "core/net/cancel_token.h"
#include "core/net/http_client.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/stalled_listener.h"

#include <QBuffer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

// GoogleTest builds a new fixture for every test, so routes and recorded requests never carry over
// from one to the next.
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // The numbers are the connect limit and then the receive limit, both in milliseconds. Tests
    // that need a silent server to fail soon pass a small receive limit.
    HttpClient client(std::shared_ptr<HttpHooks> hooks = {}, int receiveMs = 5000)
    {
        return HttpClient({server.baseUrl(), 5000, receiveMs, {{"User-Agent", "Tolvek/test"}}}, std::move(hooks));
    }

    HttpTestServer server;
};

TEST_F(HttpClientTest, SortsOutcomesIntoTheTaxonomy)
{
    // A reply lists status, body, headers, a delay in milliseconds and whether the server hangs
    // up. The delay of 3000 ms on "/slow" is far above the receive limit of 200 ms set below, so
    // that request has to time out.
    server.on("/ok", HttpTestServer::Reply{200, "hallo", {}, 0, false});
    server.on("/boom", HttpTestServer::Reply{500, "kaputt", {}, 0, false});
    server.on("/slow", HttpTestServer::Reply{200, "spaet", {}, 3000, false});
    server.on("/big", HttpTestServer::Reply{200, QByteArray(10000, 'x'), {}, 0, false});
    server.on("/hangup", HttpTestServer::Reply{200, {}, {}, 0, true});
    HttpClient c = client({}, 200);

    // waitFor runs an event loop until the task is done, so the test reads top to bottom although
    // the transfer is asynchronous.
    const HttpAntwort ok = QCoro::waitFor(c.get(QStringLiteral("/ok"), QUrlQuery(QStringLiteral("a=1&b=x%20y"))));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.body, "hallo");
    // The query reaches the server still encoded: "%20" is neither decoded nor encoded a second
    // time.
    EXPECT_EQ(server.requests().last().target, "/ok?a=1&b=x%20y");
    EXPECT_EQ(server.requests().last().headers.value("user-agent"), "Tolvek/test");

    // An error status is a failure, yet status and body stay readable, so a caller can still look
    // at what the server said.
    const HttpAntwort boom = QCoro::waitFor(c.get(QStringLiteral("/boom")));
    ASSERT_FALSE(boom.ok());
    EXPECT_EQ(boom.fehler->art, HttpFehlerArt::status);
    EXPECT_EQ(boom.status, 500);
    EXPECT_EQ(boom.body, "kaputt");

    EXPECT_EQ(QCoro::waitFor(c.get(QStringLiteral("/slow"))).fehler->art, HttpFehlerArt::empfangsTimeout);
    EXPECT_EQ(QCoro::waitFor(c.get(QStringLiteral("/hangup"))).fehler->art, HttpFehlerArt::verbindung);

    // The body of 10000 bytes exceeds the cap of 1000. That is neither a time-out nor a broken
    // connection, so it falls under the remaining kind.
    HttpRequest capped;
    capped.path = QStringLiteral("/big");
    capped.maxBodyBytes = 1000;
    const HttpAntwort big = QCoro::waitFor(c.senden(capped));
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.fehler->art, HttpFehlerArt::sonstiges);

    // Nobody listens on this port, so the connection is refused at once; the connect limit of 5000
    // ms plays no part.
    HttpClient closed({QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort()), 5000, 5000, {}});
    EXPECT_EQ(QCoro::waitFor(closed.get(QStringLiteral("/x"))).fehler->art, HttpFehlerArt::verbindung);
}

TEST_F(HttpClientTest, EveryFailureNamesTheHostOfItsRequestAndNothingMore)
{
    server.on("/boom", HttpTestServer::Reply{503, "voll", {}, 0, false});
    server.on("/slow", HttpTestServer::Reply{200, "spaet", {}, 3000, false});
    server.on("/big", HttpTestServer::Reply{200, QByteArray(10000, 'x'), {}, 0, false});
    HttpClient c = client({}, 200);
    // Builds a request with the default cap unless a row names a smaller one.
    const auto anfrage = [](QString path, qint64 maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes) {
        HttpRequest r;
        r.path = std::move(path);
        r.maxBodyBytes = maxBodyBytes;
        return r;
    };
    // A full address in the path replaces the client's base address. The different loopback
    // address shows that the error names the host of the request, not that of the client, and the
    // key in the query must not turn up in it.
    const QString elsewhere = QStringLiteral("http://127.0.0.2:%1/x?api_key=geheim").arg(HttpTestServer::closedPort());

    const struct
    {
        HttpRequest request;
        HttpFehlerArt art;
        QString host;
    } cases[] = {
        {anfrage(QStringLiteral("/boom")), HttpFehlerArt::status, QStringLiteral("127.0.0.1")},
        {anfrage(QStringLiteral("/slow")), HttpFehlerArt::empfangsTimeout, QStringLiteral("127.0.0.1")},
        {anfrage(QStringLiteral("/big"), 1000), HttpFehlerArt::sonstiges, QStringLiteral("127.0.0.1")},
        {anfrage(elsewhere), HttpFehlerArt::verbindung, QStringLiteral("127.0.0.2")},
        {anfrage(QStringLiteral("http:///ohne-host")), HttpFehlerArt::sonstiges, QString()},
    };
    // The last row has an address without a host: it fails as well, and the host in its error
    // stays empty instead of falling back to the base address.
    for (const auto &[request, art, host] : cases) {
        const HttpAntwort antwort = QCoro::waitFor(c.senden(request));
        ASSERT_FALSE(antwort.ok()) << request.path.toStdString();
        EXPECT_EQ(antwort.fehler->art, art) << request.path.toStdString();
        // Compared for equality, so a port, a path or a query slipping into the host would fail
        // here.
        EXPECT_EQ(antwort.fehler->host, host) << request.path.toStdString();
    }
}

TEST_F(HttpClientTest, ARequestWithoutItsOwnCapTakesSixteenMebibytesAtMost)
{
    // The last number repeats the body, so the two routes send 16 and 17 MiB from one buffer.
    // Sixteen still passes, which makes the cap inclusive.
    const QByteArray mebibyte(1024 * 1024, 'x');
    server.on("/16", HttpTestServer::Reply{200, mebibyte, {}, 0, false, 16});
    server.on("/17", HttpTestServer::Reply{200, mebibyte, {}, 0, false, 17});
    HttpClient c = client();
    const HttpAntwort full = QCoro::waitFor(c.get(QStringLiteral("/16")));
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.body.size(), 16 * mebibyte.size());
    const HttpAntwort over = QCoro::waitFor(c.get(QStringLiteral("/17")));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.fehler->message, QStringLiteral("Antwort zu gross"));

    // A caller that expects more raises the cap.
    HttpRequest raised;
    raised.path = QStringLiteral("/17");
    // The raised cap equals the body to the byte, again at the inclusive border.
    raised.maxBodyBytes = 17 * mebibyte.size();
    EXPECT_TRUE(QCoro::waitFor(c.senden(raised)).ok());
}

// Qt keeps a few connections per host and queues further requests; the wait in that queue is not connecting.
TEST_F(HttpClientTest, ConnectTimeOutCountsOnlyWhileConnecting)
{
    // Qt opens six connections per host, so of eight requests two wait about 400 ms for a free
    // one. That is longer than the connect limit of 150 ms, and they would fail if the limit ran
    // while they queue.
    server.on("/slow", HttpTestServer::Reply{200, "spaet", {}, 400, false});
    HttpClient c({server.baseUrl(), 150, 5000, {}});
    // QCoro tasks start when they are called, not when they are awaited. All eight are therefore
    // under way before the loop below waits for the first.
    std::vector<QCoro::Task<HttpAntwort>> parallel;
    for (int i = 0; i < 8; ++i)
        parallel.push_back(c.get(QStringLiteral("/slow")));
    for (auto &task : parallel) {
        const HttpAntwort antwort = QCoro::waitFor(std::move(task));
        // GoogleTest evaluates the streamed text only when the expectation fails, and in that case
        // there is an error to read.
        EXPECT_TRUE(antwort.ok()) << antwort.fehler->message.toStdString();
    }

    // A server that takes no connection: every request ends by this client's own time-out, also the ones that
    // Qt hands to a connection still trying on behalf of an earlier request.
    test::StalledListener stalled;
    // Without a listener that really stalls, the requests below could fail in another way and
    // prove nothing about the time-out.
    ASSERT_TRUE(stalled.isReady());
    HttpClient unreachable({stalled.baseUrl(), 150, 5000, {}});
    for (int i = 0; i < 2; ++i) {
        const HttpAntwort antwort = QCoro::waitFor(unreachable.get(QStringLiteral("/x")));
        EXPECT_EQ(antwort.fehler->art, HttpFehlerArt::verbindungsTimeout);
        EXPECT_EQ(antwort.fehler->message, QStringLiteral("Verbindungs-Timeout nach 150 ms"));
    }
}

// A server that trickles its reply resets the receive time-out with every byte; the deadline ends the request
// whatever it sends: the request's own, else the client's.
TEST_F(HttpClientTest, ATricklingReplyEndsAtTheRequestsDeadlineElseAtTheClients)
{
    // The pause of 50 ms between pieces stays far below the receive limit of 5000 ms, so silence
    // cannot end this reply and the deadline has to.
    server.on("/tropfen", HttpTestServer::Reply{.body = QByteArray(1000, 'x'), .trickleMs = 50});
    server.on("/ok", HttpTestServer::Reply{.body = "hallo"});
    HttpClient::Optionen optionen{server.baseUrl(), 5000, 5000, {}};
    optionen.deadlineMs = 300;
    HttpClient c(optionen);
    const auto anfrage = [](const char *path, std::optional<int> deadlineMs) {
        HttpRequest r;
        r.path = QString::fromLatin1(path);
        r.deadlineMs = deadlineMs;
        return r;
    };

    // No expected text means that the request succeeds. The first row takes the client's 300 ms,
    // the second its own 100 ms, and the third shows that a quick reply is not touched by the
    // deadline.
    const struct
    {
        HttpRequest request;
        std::optional<QString> fehler;
    } cases[] = {
        {anfrage("/tropfen", std::nullopt), QStringLiteral("Frist von 300 ms abgelaufen")},
        {anfrage("/tropfen", 100), QStringLiteral("Frist von 100 ms abgelaufen")},
        {anfrage("/ok", std::nullopt), std::nullopt},
    };
    for (const auto &[request, fehler] : cases) {
        const HttpAntwort antwort = QCoro::waitFor(c.senden(request));
        if (!fehler) {
            EXPECT_TRUE(antwort.ok()) << request.path.toStdString();
            continue;
        }
        ASSERT_FALSE(antwort.ok()) << request.path.toStdString();
        // An expired deadline has the same kind as a silent server; the message alone tells the
        // two apart.
        EXPECT_EQ(antwort.fehler->art, HttpFehlerArt::empfangsTimeout);
        EXPECT_EQ(antwort.fehler->message, *fehler);
    }
}

TEST_F(HttpClientTest, TransportErrorAfterTheStatusKeepsItsKind)
{
    // A body that claims compression but is none: the reply broke, the connection did not.
    server.on("/packed", HttpTestServer::Reply{200, "kein gzip", {{"Content-Encoding", "gzip"}}, 0, false});
    // The temporary client lives until the end of the full expression and so outlasts the wait
    // inside it. Splitting this into two statements would need a named client.
    const HttpAntwort packed = QCoro::waitFor(client().get(QStringLiteral("/packed")));
    ASSERT_FALSE(packed.ok());
    EXPECT_EQ(packed.status, 200);
    EXPECT_EQ(packed.fehler->art, HttpFehlerArt::sonstiges) << packed.fehler->message.toStdString();
}

// A body with a target: the caller sees status and headers before the first byte, and only a body it asked for
// lands in the target.
TEST_F(HttpClientTest, ATargetGetsOnlyAnAcceptedBodyAfterItsHeaders)
{
    server.on("/film", HttpTestServer::Reply{200, "FILMDATEN", {{"Content-Type", "video/mp2t"}}, 0, false});
    server.on("/fehlt", HttpTestServer::Reply{404, "<html>nicht da</html>", {{"Content-Type", "text/html"}}});
    HttpClient c = client();

    // One row per outcome: what the header callback answers, which bytes may end up in the target,
    // and the error kind and status expected from the reply.
    struct Fall
    {
        const char *path;
        bool annehmen;
        QByteArray geschrieben;
        std::optional<HttpFehlerArt> fehler;
        int status;
    };
    const QList<Fall> faelle = {
        {"/film", true, "FILMDATEN", std::nullopt, 200},
        {"/film", false, "", HttpFehlerArt::abgebrochen, 200},
        {"/fehlt", true, "", HttpFehlerArt::status, 404},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.path);
        QBuffer ziel;
        ziel.open(QIODevice::WriteOnly);
        // These start at values the callback would not leave behind on a 200 reply, so a callback
        // that never ran can be told from one that did. For the target's size that start is -1,
        // because 0 is the result wanted.
        int kopfStatus = 0;
        QByteArray kopfTyp;
        qint64 vorDemKopf = -1;
        HttpRequest request;
        request.path = QString::fromLatin1(fall.path);
        request.ziel = &ziel;
        // Captures the loop's locals by reference, which holds because the request is awaited
        // within the same round.
        request.beiKopf = [&](const HttpAntwort &kopf) {
            kopfStatus = kopf.status;
            // The name is looked up in lower case although the server sent "Content-Type".
            kopfTyp = kopf.header("content-type");
            vorDemKopf = ziel.size();
            // Returning false ends the transfer with the kind for a cancelled request, while the
            // status stays 200.
            return fall.annehmen;
        };
        const HttpAntwort antwort = QCoro::waitFor(c.senden(request));
        // For the 404 the target stays empty, so an error page is never mistaken for the file that
        // was asked for.
        EXPECT_EQ(ziel.data(), fall.geschrieben);
        EXPECT_EQ(antwort.status, fall.status);
        // Turns the reply into an optional kind, none for success, so that one comparison serves
        // both outcomes.
        EXPECT_EQ(antwort.ok() ? std::nullopt : std::optional(antwort.fehler->art), fall.fehler);
        if (fall.status == 200) {
            EXPECT_EQ(kopfStatus, 200);
            EXPECT_EQ(kopfTyp, "video/mp2t");
            EXPECT_EQ(vorDemKopf, 0) << "the headers come before any byte of the body";
        } else {
            EXPECT_EQ(kopfStatus, 0) << "an error page is no body to accept";
        }
    }
}

TEST_F(HttpClientTest, ACancelTokenEndsTheTransferWithItsReasonAndACapEndsAnEndlessBody)
{
    // The server goes on producing pieces of 64 KiB and never finishes, so the client has to end
    // the transfer itself.
    server.on("/endlos", [](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        reply.endless = [] { return QByteArray(64 * 1024, 'x'); };
        return reply;
    });
    HttpClient c = client();
    auto token = std::make_shared<CancelToken>();
    QBuffer ziel;
    ziel.open(QIODevice::WriteOnly);
    HttpRequest request;
    request.path = QStringLiteral("/endlos");
    request.ziel = &ziel;
    // One tebibyte: the cap is out of reach here and the token is the one thing that stops the
    // body.
    request.maxBodyBytes = 1ll << 40;
    request.abbruch = token;
    // Cancels from within the progress callback once more than 256 KiB have arrived, which is
    // while the transfer is running.
    request.fortschritt = [&](qint64 empfangen, qint64) {
        if (empfangen > 256 * 1024)
            token->cancel(QStringLiteral("vom Nutzer gestoppt"));
    };
    const HttpAntwort gestoppt = QCoro::waitFor(c.senden(request));
    ASSERT_FALSE(gestoppt.ok());
    EXPECT_EQ(gestoppt.fehler->art, HttpFehlerArt::abgebrochen);
    EXPECT_EQ(gestoppt.fehler->message, QStringLiteral("vom Nutzer gestoppt"));
    EXPECT_GT(ziel.size(), 0);

    // A cancelled token stays cancelled. Sending again with it gives the same reason at once, and
    // the count shows that the server was not asked.
    const qsizetype gesendet = server.requests().size();
    request.fortschritt = {};
    EXPECT_EQ(QCoro::waitFor(c.senden(request)).fehler->message, QStringLiteral("vom Nutzer gestoppt"));
    EXPECT_EQ(server.requests().size(), gesendet) << "a cancelled token sends nothing more";

    // The token has to go first, or this send would end like the one before and the cap of 1 MiB
    // would never be tested.
    request.abbruch = {};
    request.maxBodyBytes = 1024 * 1024;
    const HttpAntwort gedeckelt = QCoro::waitFor(c.senden(request));
    ASSERT_FALSE(gedeckelt.ok());
    EXPECT_EQ(gedeckelt.fehler->message, QStringLiteral("Antwort zu gross"));
}

// A server that keeps sending a body without a length: the reply ends at the cap, having taken little more, and the
// next request to that host is answered at once, not after the connect time-out.
TEST_F(HttpClientTest, AReplyCutAtTheCapWithoutALengthLeavesTheHostFreeForTheNext)
{
    // A constexpr constant can be used in the lambdas below without being captured.
    constexpr qint64 kDeckel = 1024 * 1024;
    server.on("/endlos", [](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        reply.endless = [] { return QByteArray(kDeckel, 'x'); };
        return reply;
    });
    server.on("/ok", HttpTestServer::Reply{.body = "hallo"});
    HttpClient c({server.baseUrl(), 1000, 5000, {}});
    // All rounds share one client, so a connection still held by a cut reply would carry over and
    // slow down or block a later round.
    for (int runde = 0; runde < 5; ++runde) {
        SCOPED_TRACE(runde);
        qint64 gemeldet = 0;
        HttpRequest request;
        request.path = QStringLiteral("/endlos");
        request.maxBodyBytes = kDeckel;
        // Keeps the highest count reported, which is the amount the client took before it stopped.
        request.fortschritt = [&gemeldet](qint64 empfangen, qint64) { gemeldet = std::max(gemeldet, empfangen); };
        const HttpAntwort gedeckelt = QCoro::waitFor(c.senden(request));
        ASSERT_FALSE(gedeckelt.ok());
        EXPECT_TRUE(gedeckelt.fehler->zuGross());
        EXPECT_LE(gemeldet, kDeckel + HttpRequest::kLesePuffer) << "the cap and one buffer at most";

        const HttpAntwort naechste = QCoro::waitFor(c.get(QStringLiteral("/ok")));
        ASSERT_TRUE(naechste.ok()) << naechste.fehler->message.toStdString();
        EXPECT_EQ(naechste.body, "hallo");
    }
}

// A reply that announces more than the cap is refused when its headers come, with the headers kept: whether a part of
// its body came before the server stalled, or nothing after the headers. The stall never ends (its next piece waits on
// a fake scheduler) and the silence limit lies far beyond the hang guard, so only the headers can end the request.
TEST_F(HttpClientTest, ALengthAnnouncedOverTheCapIsRefusedWithItsHeadersWhateverFollows)
{
    test::FakeScheduler stillstand;
    server.setScheduler(stillstand);
    // These are 3 GiB, far above the default cap of 16 MiB that both requests use.
    const QList<HttpHeader> dreiGiB = {{"Content-Length", "3221225472"}};
    // This route sends 64 KiB and then waits on the scheduler for its next piece. Nothing in the
    // test moves that scheduler on, so the piece never comes.
    server.on("/teil", HttpTestServer::Reply{.body = QByteArray(64 * 1024, 'x'),
                                             .headers = dreiGiB,
                                             .pieces = {{.afterMs = 60'000, .bytes = "mehr"}}});
    server.on("/kopf", HttpTestServer::Reply{.headers = dreiGiB, .silentAfterHeaders = true});
    // A receive limit of ten minutes against a guard of 20 seconds: a client that overlooks the
    // length is stopped by the guard and not by its own time-out.
    HttpClient c = client({}, 600'000);
    for (const char *path : {"/teil", "/kopf"}) {
        SCOPED_TRACE(path);
        auto waechter = std::make_shared<CancelToken>();
        // The lambda shares ownership of the token and keeps it alive until the timer fires, even
        // after this round is over.
        QTimer::singleShot(20'000, waechter.get(), [waechter] { waechter->cancel(QStringLiteral("Haengewaechter")); });
        HttpRequest request;
        request.path = QString::fromLatin1(path);
        request.abbruch = waechter;
        const HttpAntwort antwort = QCoro::waitFor(c.senden(request));
        // Checked before the result, because a request ended by the guard is a failure too and
        // could pass for the refusal.
        EXPECT_FALSE(waechter->isCancelled()) << "ended by the hang guard, not by the announced length";
        ASSERT_FALSE(antwort.ok());
        EXPECT_TRUE(antwort.fehler->zuGross()) << antwort.fehler->message.toStdString();
        EXPECT_EQ(antwort.header("content-length"), "3221225472");
    }
    EXPECT_EQ(stillstand.pendingCount(), 1) << "the stall after the 64 KiB never ended";
}

// Refuses paths with "sperre", and answers a failed request by sending it once more to another path.
class TestHooks final : public HttpHooks
{
public:
    // Returns the request to send, together with an error if it must not be sent. The count goes
    // up before the decision, so refused requests are included.
    QCoro::Task<HttpVorpruefung> vorAnfrage(HttpRequest request) override
    {
        ++vorher;
        if (request.path.contains(QStringLiteral("sperre")))
            co_return HttpVorpruefung{request, HttpFehler{HttpFehlerArt::abgebrochen, QStringLiteral("nein")}};
        co_return HttpVorpruefung{request, std::nullopt};
    }
    void beiAntwort(const HttpRequest &, const HttpAntwort &) override { ++antworten; }
    QCoro::Task<std::optional<HttpAntwort>> beiFehler(HttpClient &client, HttpRequest request, HttpAntwort) override
    {
        // The repeat carries a mark in its extra values. Without it a repeat that failed as well
        // would come back here and send itself again without end. Returning nothing leaves the
        // first error in place.
        if (request.extra.value(QStringLiteral("wieder")).toBool())
            co_return std::nullopt;
        request.extra.insert(QStringLiteral("wieder"), true);
        request.path = QStringLiteral("/ok");
        // Goes through the same client, so the repeat passes the hooks like any other request.
        co_return co_await client.senden(request);
    }

    int vorher = 0;
    int antworten = 0;
};

TEST_F(HttpClientTest, HooksRefuseRewriteAndReplaceReplies)
{
    server.on("/ok", HttpTestServer::Reply{200, "ersatz", {}, 0, false});
    server.on("/fail", HttpTestServer::Reply{404, {}, {}, 0, false});
    auto hooks = std::make_shared<TestHooks>();
    HttpClient c = client(hooks);

    const HttpAntwort refused = QCoro::waitFor(c.get(QStringLiteral("/sperre")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.fehler->art, HttpFehlerArt::abgebrochen);
    EXPECT_EQ(refused.fehler->message, QStringLiteral("nein"));
    // The hook gave its error no host, so the client has filled it in from the request.
    EXPECT_EQ(refused.fehler->host, QStringLiteral("127.0.0.1")) << "a refusal names the host too";
    EXPECT_TRUE(server.requests().isEmpty()) << "a refused request never leaves";

    // The 404 leads to the failure hook, whose repeat to "/ok" replaces the reply; the caller sees
    // a plain success.
    const HttpAntwort replaced = QCoro::waitFor(c.get(QStringLiteral("/fail")));
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.body, "ersatz");
    // These are "/fail" and its repeat to "/ok". The hook before a request counts three, since it
    // also saw "/sperre".
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(hooks->vorher, 3) << "the repeat passes the hook before the request again";
    // The server answered twice, but the hook for replies ran once.
    EXPECT_EQ(hooks->antworten, 1);
}

} // namespace
