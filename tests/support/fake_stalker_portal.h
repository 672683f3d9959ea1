#pragma once

#include "support/http_test_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace tolvek::test {

/// A Stalker middleware portal on loopback: it hands out a token by handshake, answers only requests that
/// carry the token it handed out last (others get 401) and pages its film and series listings. Every other
/// call answers what the test scripted for its action.
class FakeStalkerPortal
{
public:
    /// One paged listing of "get_ordered_list".
    struct Listing
    {
        /// JSON objects, one per item.
        QList<QByteArray> items;
        int perPage = 14;
        /// The JSON value sent as "total_items" (e.g. "50" or "\"50\""); none leaves it out.
        std::optional<QByteArray> total;
        /// From this page on the portal answers with plain text instead of JSON.
        std::optional<int> brokenFromPage;
    };

    FakeStalkerPortal();

    bool start();
    /// The portal address as a user enters it: "<server>/stalker_portal/c/".
    QString address() const;

    /// The token the next handshake hands out; empty for a handshake without one.
    QByteArray token = "tok-1";
    /// The portal has stopped: every request's connection closes without a reply, until it is cleared.
    bool down = false;
    QHash<QByteArray, Listing> listings; ///< by "type"

    /// Answers `action` with {"js": <js>}.
    void answerJs(const QByteArray &action, const QByteArray &js);
    /// Answers `action` with this reply (plain text, a status, …).
    void answer(const QByteArray &action, HttpTestServer::Reply reply);

    /// The token handed out last stops being valid: the next call is answered 401.
    void expireToken() { m_handedOut.clear(); }

    /// Every request, in order.
    const QList<HttpTestServer::Request> &requests() const { return m_server.requests(); }
    /// The query of every request, in order.
    QList<QUrlQuery> queries() const;
    /// How many requests asked for `action`.
    int count(const QByteArray &action) const;
    void clearRequests() { m_server.clearRequests(); }

    static constexpr const char *kScript = "/stalker_portal/portal.php";

private:
    HttpTestServer::Reply serve(const HttpTestServer::Request &request);
    HttpTestServer::Reply page(const QUrlQuery &query) const;

    HttpTestServer m_server;
    QByteArray m_handedOut;
    QHash<QByteArray, HttpTestServer::Reply> m_answers;
};

} // namespace tolvek::test
