#include "support/http_test_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>
#include <gtest/gtest.h>

using tolvek::test::HttpTestServer;

namespace {

QCoro::Task<QByteArray> fetch(QNetworkAccessManager &nam, QUrl url)
{
    std::unique_ptr<QNetworkReply> reply(co_await nam.get(QNetworkRequest(url)));
    co_return reply->readAll();
}

TEST(HttpTestServer, AnswersScriptedPathsAndLogsRequests)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/player_api.php", HttpTestServer::Reply{200, "[]", {}, 0, false});
    QNetworkAccessManager nam;
    EXPECT_EQ(QCoro::waitFor(fetch(nam, QUrl(server.baseUrl() + "/player_api.php?action=x"))), "[]");
    EXPECT_EQ(QCoro::waitFor(fetch(nam, QUrl(server.baseUrl() + "/else"))), "not found");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/player_api.php?action=x");
    EXPECT_EQ(server.requests()[0].method, "GET");
}

} // namespace
