#pragma once

#include "support/http_test_server.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

namespace tolvek::test {

/// A loopback stand-in for a provider's player API ("/player_api.php"): answers by "action" (the empty
/// action is the account request) with scripted bodies, and logs the decoded query of every request.
class FakePlayerApi
{
public:
    FakePlayerApi();

    bool start(quint16 port = 0) { return m_server.start(port); }
    QString baseUrl() const { return m_server.baseUrl(); }
    HttpTestServer &server() { return m_server; }

    /// Answers `action` with these replies in turn; the last one repeats.
    void answer(const QString &action, QList<HttpTestServer::Reply> replies);
    /// Answers `action` with status 200 and `body`.
    void answer(const QString &action, const QByteArray &body);

    /// The decoded queries of all requests so far.
    const QList<QUrlQuery> &queries() const { return m_queries; }
    /// The action of each request so far ("" for the account request).
    QStringList actions() const;

private:
    HttpTestServer m_server;
    QMap<QString, QList<HttpTestServer::Reply>> m_replies;
    QMap<QString, int> m_served;
    QList<QUrlQuery> m_queries;
};

} // namespace tolvek::test
