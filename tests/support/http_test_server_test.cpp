/*
 * Checks the scripted server by talking to it with Qt's own network client over real loopback
 * sockets. Client and server share one thread, so a test must run the event loop, through `get`,
 * `spinUntil` or `qWait`, for bytes to move in either direction. Two tests put a fake scheduler in
 * charge of the pauses: advancing it fires the timers, but the bytes sent after that still need
 * the event loop to arrive. Plain exchanges go through `send`, which waits for the finished reply;
 * tests that watch a reply grow hold the reply themselves.
 */
#include "support/http_test_server.h"

#include "core/utils/mit_frist.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using tolvek::test::HttpTestServer;
using Ranges = HttpTestServer::Ranges;

namespace {

// What is kept of a finished reply, copied out because `send` deletes the reply itself. The status
// stays 0 when no HTTP answer came, and header names are in lower case.
struct Answer
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QMap<QByteArray, QByteArray> headers = {};
};

// Request and method are taken by value, since the coroutine goes on after the caller's
// temporaries may be gone; `nam` is a reference and must outlive the task.
QCoro::Task<Answer> send(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray method = "GET")
{
    // Qt reads no body after a HEAD only when it is sent as one.
    std::unique_ptr<QNetworkReply> reply(co_await (method == "GET"    ? nam.get(request)
                                                   : method == "HEAD" ? nam.head(request)
                                                                      : nam.sendCustomRequest(request, method)));
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    // Lower case lets the tests look a header up in one spelling, however the server wrote it.
    for (const auto &[name, value] : reply->rawHeaderPairs())
        answer.headers.insert(name.toLower(), value);
    co_return answer;
}

// Blocks until the reply is complete, yet keeps the event loop running, without which the server
// in this same thread could not answer. Not for replies that stay open, such as the silent or the
// endless one.
Answer get(QNetworkAccessManager &nam, const QString &url, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return QCoro::waitFor(send(nam, request));
}

// Runs the event loop until `done` holds; false when it does not within a few seconds of waiting for sockets.
bool spinUntil(const std::function<bool()> &done)
{
    // These are real milliseconds even where a test uses a fake scheduler; the wait returns as
    // soon as `done` holds.
    return QTest::qWaitFor(done, 5000);
}

TEST(HttpTestServer, AnswersScriptedPathsAndLogsRequests)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/player_api.php", HttpTestServer::Reply{200, "[]", {}, 0, false});
    QNetworkAccessManager nam;
    // The handler is found without the query, while the log below keeps the target as it was sent.
    EXPECT_EQ(get(nam, server.baseUrl() + "/player_api.php?action=x").body, "[]");
    EXPECT_EQ(get(nam, server.baseUrl() + "/else").body, "not found");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/player_api.php?action=x");
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST(HttpTestServer, ListensOnAChosenLoopbackAddressAndRefusesAnyOther)
{
    HttpTestServer other;
    ASSERT_TRUE(other.start(QHostAddress(QStringLiteral("127.0.0.2"))));
    EXPECT_EQ(other.baseUrl(), QStringLiteral("http://127.0.0.2:%1").arg(other.port()));
    other.on("/wer", HttpTestServer::Reply{200, "zwei"});
    QNetworkAccessManager nam;
    EXPECT_EQ(get(nam, other.baseUrl() + "/wer").body, "zwei");

    // The last two stand for all interfaces of the machine: they would include loopback but open
    // the server to the network as well, so they must be refused too.
    for (const char *outside : {"10.0.0.1", "192.168.1.20", "0.0.0.0", "::"}) {
        SCOPED_TRACE(outside);
        HttpTestServer server;
        // Two things are checked at once: the start returns false, and it reports exactly one test
        // failure containing "loopback only". Were it to return true, the inner expectation would
        // add a second failure and the outer one would fail.
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(server.start(QHostAddress(QLatin1String(outside)))), "loopback only");
        // A port of 0 means that the server is not listening.
        EXPECT_EQ(server.port(), 0);
    }
}

TEST(HttpTestServer, AnswersEveryMethodAndHeadWithoutItsBody)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/dav/", [](const HttpTestServer::Request &r) {
        // The client sends "Depth", but the server stores names in lower case, so handlers must
        // ask for "depth".
        if (r.method == "PROPFIND" && r.headers.value("depth") == "1")
            return HttpTestServer::Reply{207, "<d:multistatus/>", {{"Content-Type", "application/xml"}}};
        return HttpTestServer::Reply{405, "nein"};
    });
    QNetworkAccessManager nam;
    QNetworkRequest propfind{QUrl(server.baseUrl() + "/dav/")};
    propfind.setRawHeader("Depth", "1");
    const Answer listing = QCoro::waitFor(send(nam, propfind, "PROPFIND"));
    EXPECT_EQ(listing.status, 207);
    EXPECT_EQ(listing.body, "<d:multistatus/>");

    // The head of a reply announces its body without sending it; the next request on the connection is unharmed.
    const Answer head = QCoro::waitFor(send(nam, QNetworkRequest(QUrl(server.baseUrl() + "/dav/")), "HEAD"));
    EXPECT_EQ(head.status, 405);
    // The handler does not treat HEAD specially: it returns "nein", whose 4 bytes are announced,
    // and the server leaves the body out.
    EXPECT_EQ(head.headers.value("content-length"), "4");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(get(nam, server.baseUrl() + "/dav/").body, "nein");
    EXPECT_THAT(server.requests().size(), 3);
}

TEST(HttpTestServer, SendsPiecesAfterTheirPausesOnTheInjectedScheduler)
{
    tolvek::test::FakeScheduler scheduler;
    HttpTestServer server;
    server.setScheduler(scheduler);
    ASSERT_TRUE(server.start());
    server.on("/teile", HttpTestServer::Reply{.status = 200, .pieces = {{200, "eins"}, {200, "zwei"}, {200, "drei"}}});
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/teile"))));
    QList<QByteArray> reads;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { reads << reply->readAll(); });

    // The first pause must be pending before time moves on; advanced earlier, the clock would run
    // past nothing and the pieces would come later than counted below.
    ASSERT_TRUE(spinUntil([&] { return scheduler.pendingCount() == 1; }));
    EXPECT_TRUE(reads.isEmpty());
    for (int piece = 1; piece <= 3; ++piece) {
        // One millisecond short of the pause. The real wait after it gives a piece sent too early
        // the time to arrive and be noticed.
        scheduler.advanceMs(199);
        QTest::qWait(20);
        EXPECT_EQ(reads.size(), piece - 1) << "nothing before its pause";
        scheduler.advanceMs(1);
        // Waiting for this read before advancing again keeps two pieces from merging into one. The
        // next pause began when this piece was sent, so the following round again needs its full
        // 200 ms.
        ASSERT_TRUE(spinUntil([&] { return reads.size() == piece; })) << piece;
    }
    // The announced length is 4 + 4 + 4 = 12 bytes, so the third piece completes the reply
    // although the connection stays open.
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_THAT(reads, testing::ElementsAre("eins", "zwei", "drei"));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
}

// Headers and then nothing: a client's 45-second stall check on the fake scheduler ends the moment the time has
// passed, not a real second later.
TEST(HttpTestServer, FallsSilentAfterTheHeadersWhileAFortyFiveSecondWaitRunsOnFakeTime)
{
    tolvek::test::FakeScheduler scheduler;
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The three bytes of "nie" are announced but not sent, which leaves the client waiting for
    // them.
    server.on("/still", HttpTestServer::Reply{.status = 200, .body = "nie", .silentAfterHeaders = true});
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/still"))));
    ASSERT_TRUE(spinUntil([&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200; }));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 3);

    // Plays the wait for the next byte: a readyRead would answer it with true, and here none
    // comes.
    tolvek::test::GatedCalls<int, bool> bytes;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { bytes.answerOpen(true); });
    // The outer optional tells whether the wait has ended, the inner one what it gave; an inner
    // nullopt means the time ran out.
    std::optional<std::optional<bool>> stall;
    // The lambda needs a name because its coroutine reaches the captures through the lambda
    // object, which must still exist when the coroutine resumes.
    auto watch = [&]() -> QCoro::Task<> { stall = co_await tolvek::mitFrist(scheduler, 45'000, bytes.fn()(0)); };
    QCoro::Task<> watching = watch();
    scheduler.advanceMs(44'999);
    QTest::qWait(50);
    // At 44,999 ms the limit has not been reached; the one millisecond below makes it 45,000.
    EXPECT_FALSE(stall);
    scheduler.advanceMs(1);
    ASSERT_TRUE(spinUntil([&] { return stall.has_value(); }));
    EXPECT_EQ(*stall, std::nullopt) << "no byte came";
    // The timeout belongs to the waiting side alone: the connection is still open and the reply
    // unfinished.
    EXPECT_FALSE(reply->isFinished());
    // The call to `bytes` is still open after the timeout; answering it lets its suspended
    // coroutine finish before the test's objects go.
    bytes.answerOpen(false);
}

TEST(HttpTestServer, ClosesTheConnectionInTheMiddleOfTheBody)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The body is handed over in one go; since 1000 bytes reach past the cut, the first 400 are
    // written and the connection closes.
    server.on("/halb", HttpTestServer::Reply{.status = 200, .body = QByteArray(1000, 'x'), .closeAfterBytes = 400});
    QNetworkAccessManager nam;
    // The reply ends short of its announced length. Qt's client mostly reports the closed connection, but when the
    // close has been seen before the last bytes are read it ends the reply without an error: a client that must
    // know counts the bytes against "Content-Length".
    const Answer answer = get(nam, server.baseUrl() + "/halb");
    EXPECT_EQ(answer.headers.value("content-length"), "1000");
    EXPECT_EQ(answer.body, QByteArray(400, 'x'));
    EXPECT_THAT(answer.error, testing::AnyOf(QNetworkReply::RemoteHostClosedError, QNetworkReply::NoError));
}

TEST(HttpTestServer, FeedsAnEndlessBodyWithoutALengthUntilTheClientLeaves)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Counts how often the server asked for more bytes, to be compared with what the client has
    // read.
    int asked = 0;
    server.on("/strom", HttpTestServer::Reply{.status = 200, .endless = [&asked] {
                                                  ++asked;
                                                  return QByteArray(64 * 1024, 's');
                                              }});
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/strom"))));
    qint64 received = 0;
    // Reading here keeps the client's buffer empty, so the stream keeps flowing.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });
    // 4 MiB are 64 pieces of 64 KiB, so more than that shows the feed being asked again and again.
    // The limit below allows another 4 MiB for bytes under way between the two ends.
    ASSERT_TRUE(spinUntil([&] { return received > 4 * 1024 * 1024; }));
    EXPECT_FALSE(reply->hasRawHeader("Content-Length"));
    EXPECT_FALSE(reply->isFinished());
    // The server holds one piece at a time: it is asked only as fast as the client reads.
    EXPECT_LE(qint64(asked) * 64 * 1024, received + 4 * 1024 * 1024);
    // Leaving is the client's way to end an endless reply; the request after it shows that the
    // server still answers others.
    reply->abort();
    EXPECT_EQ(get(nam, server.baseUrl() + "/else").status, 404) << "the server goes on";
}

TEST(HttpTestServer, ServesAFileWithOrWithoutHonouringRange)
{
    QByteArray content(1000, '\0');
    // The pattern repeats after 251 bytes, so a slice taken at a slightly wrong offset differs
    // from the expected one.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.onFile("/film.mp4", content, Ranges::honoured, {{"Content-Type", "video/mp4"}});
    server.onFile("/alt.mp4", content, Ranges::ignored);

    struct Case
    {
        const char *path;
        QByteArray range; // empty: no header
        int status;
        QByteArray contentRange;
        qint64 from;
        qint64 length;
    };
    // The end is clamped, so "990-5000" gives the same 10 bytes as "-10". A start at 1000, one
    // past the last byte, gets 416, while two ranges in one header count as none and get the whole
    // file.
    const Case cases[] = {
        {"/film.mp4", "", 200, "", 0, 1000},
        {"/film.mp4", "bytes=100-", 206, "bytes 100-999/1000", 100, 900},
        {"/film.mp4", "bytes=0-99", 206, "bytes 0-99/1000", 0, 100},
        {"/film.mp4", "bytes=990-5000", 206, "bytes 990-999/1000", 990, 10},
        {"/film.mp4", "bytes=-10", 206, "bytes 990-999/1000", 990, 10},
        {"/film.mp4", "bytes=1000-", 416, "bytes */1000", 0, 0},
        {"/film.mp4", "bytes=0-1,5-6", 200, "", 0, 1000},
        {"/alt.mp4", "bytes=100-", 200, "", 0, 1000},
    };
    QNetworkAccessManager nam;
    for (const Case &c : cases) {
        // Names the case in a failure message, as the loop runs them all from the same lines.
        const QByteArray name = QByteArray(c.path) + ' ' + c.range;
        const Answer answer = get(nam, server.baseUrl() + c.path,
                                  c.range.isEmpty() ? QList<QPair<QByteArray, QByteArray>>{}
                                                    : QList<QPair<QByteArray, QByteArray>>{{"Range", c.range}});
        EXPECT_EQ(answer.status, c.status) << name.constData();
        // A missing header reads as an empty value, which matches the cases that expect no
        // "Content-Range".
        EXPECT_EQ(answer.headers.value("content-range"), c.contentRange) << name.constData();
        EXPECT_EQ(answer.body, content.mid(c.from, c.length)) << name.constData();
    }
    // The type given to `onFile` takes the place of the server's default "text/plain".
    EXPECT_EQ(get(nam, server.baseUrl() + "/film.mp4").headers.value("content-type"), "video/mp4");
}

TEST(HttpTestServer, RedirectsAlongAChainToItsTarget)
{
    HttpTestServer server;
    HttpTestServer target;
    ASSERT_TRUE(server.start());
    // Another loopback address makes the last hop lead to a different host, not just a different
    // port.
    ASSERT_TRUE(target.start(QHostAddress(QStringLiteral("127.0.0.3"))));
    target.on("/ziel", HttpTestServer::Reply{200, "angekommen"});
    // Six redirects: "/weg" to "/weg/2" and on to "/weg/6", which sends the client to the whole
    // address of the other server.
    server.redirectChain("/weg", 6, target.baseUrl().toUtf8() + "/ziel");
    QNetworkAccessManager nam;

    EXPECT_EQ(get(nam, server.baseUrl() + "/weg").body, "angekommen");
    // Qt's client now and then sends a redirected request twice in a row on its connection; the hops are the same.
    QList<QByteArray> hops;
    for (const HttpTestServer::Request &r : server.requests())
        if (hops.isEmpty() || hops.last() != r.target)
            hops << r.target;
    EXPECT_THAT(hops, testing::ElementsAre("/weg", "/weg/2", "/weg/3", "/weg/4", "/weg/5", "/weg/6"));

    QNetworkRequest fiveAtMost{QUrl(server.baseUrl() + "/weg")};
    // Five redirects lead as far as "/weg/6"; the sixth, to the target, is refused, so the
    // target's log still holds just the request from the first run.
    fiveAtMost.setMaximumRedirectsAllowed(5);
    EXPECT_EQ(QCoro::waitFor(send(nam, fiveAtMost)).error, QNetworkReply::TooManyRedirectsError);
    EXPECT_EQ(target.requests().size(), 1);
}

} // namespace
