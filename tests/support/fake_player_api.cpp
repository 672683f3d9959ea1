/*
 * Answers player API requests over loopback HTTP from scripts kept per action; the handler set in
 * the constructor logs every query before the lookup, so requests answered 404 are recorded too.
 */
#include "support/fake_player_api.h"

#include <QUrl>

namespace tolvek::test {

FakePlayerApi::FakePlayerApi()
{
    m_server.on("/player_api.php", [this](const HttpTestServer::Request &request) {
        const QUrlQuery query(request.url());
        m_queries.append(query);
        const QString action = query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        const QList<HttpTestServer::Reply> replies = m_replies.value(action);
        if (replies.isEmpty())
            return HttpTestServer::Reply{404, "unknown action", {}, 0, false};
        const int served = m_served[action]++;
        // With two replies, the first four requests get indexes 0, 1, 1 and 1.
        return replies.at(qMin(served, int(replies.size()) - 1));
    });
}

void FakePlayerApi::answer(const QString &action, QList<HttpTestServer::Reply> replies)
{
    m_replies.insert(action, std::move(replies));
    // A new script starts at its first reply, however many the old one had served.
    m_served.remove(action);
}

void FakePlayerApi::answer(const QString &action, const QByteArray &body)
{
    answer(action, {HttpTestServer::Reply{200, body, {}, 0, false}});
}

QStringList FakePlayerApi::actions() const
{
    QStringList list;
    for (const QUrlQuery &query : m_queries)
        list << query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
    return list;
}

} // namespace tolvek::test
