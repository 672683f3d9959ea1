#include "support/loopback_only.h"

#include "support/http_test_server.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using tolvek::test::expectLoopback;
using tolvek::test::HttpTestServer;

namespace {

TEST(LoopbackOnly, PassesLoopbackAddressesAndFailsTheTestOnAnyOtherTarget)
{
    for (const char *loopback : {"127.0.0.1", "127.0.0.2", "127.255.255.254", "::1"})
        EXPECT_TRUE(expectLoopback(QString::fromLatin1(loopback))) << loopback;
    EXPECT_TRUE(expectLoopback(QUrl(QStringLiteral("http://127.0.0.3:8080/3/movie"))));
    EXPECT_TRUE(expectLoopback(QUrl(QStringLiteral("ftp://[::1]:2121/"))));

    for (const char *outside : {"10.0.0.1", "192.168.1.20", "172.16.0.1", "8.8.8.8", "::ffff:10.0.0.1", "fe80::1"}) {
        SCOPED_TRACE(outside);
        EXPECT_NONFATAL_FAILURE(expectLoopback(QString::fromLatin1(outside)), "loopback only");
    }
    for (const char *name : {"localhost", "example.invalid", ""}) {
        SCOPED_TRACE(name);
        EXPECT_NONFATAL_FAILURE(expectLoopback(QString::fromLatin1(name)), "never a name");
    }
    EXPECT_NONFATAL_FAILURE(expectLoopback(QUrl(QStringLiteral("https://api.example.invalid/3"))), "never a name");
}

// Every test program runs with this network: a request or a socket for another host fails at once at the closed
// loopback port, as a refusal; had the name been looked up, it would have failed as an unknown host. (Qt itself
// keeps "localhost" off every proxy: that name is looked up on the machine.)
TEST(LoopbackOnly, RequestsForOtherHostsEndAtAClosedLoopbackPortWithoutALookup)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;
    auto failure = [&nam](QUrl url) -> QCoro::Task<QNetworkReply::NetworkError> {
        std::unique_ptr<QNetworkReply> reply(co_await nam.get(QNetworkRequest(url)));
        co_return reply->error();
    };
    for (const char *url : {"http://example.invalid/", "https://example.invalid/3/movie", "http://10.0.0.1/"}) {
        const QNetworkReply::NetworkError error = QCoro::waitFor(failure(QUrl(QLatin1String(url))));
        EXPECT_NE(error, QNetworkReply::NoError) << url;
        EXPECT_NE(error, QNetworkReply::HostNotFoundError) << url;
    }
    EXPECT_EQ(QCoro::waitFor(failure(QUrl(server.baseUrl() + u"/x"_s))), QNetworkReply::ContentNotFoundError);

    QTcpSocket socket;
    socket.connectToHost(u"nas.invalid"_s, 445);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ProxyConnectionRefusedError);
}

} // namespace
