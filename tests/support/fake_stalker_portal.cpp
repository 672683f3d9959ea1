/*
 * Plays a portal over one HTTP test server with a single route, kScript. Each request reaches
 * serve, which picks the reply by the action in the query: a handshake stores the token in
 * m_handedOut, and other actions need that token before they get a scripted answer or a page of a
 * listing. Scripted answers are looked up before the built-in ones, so a test can replace even the
 * handshake or the paging.
 */
#include "support/fake_stalker_portal.h"

namespace tolvek::test {

namespace {

HttpTestServer::Reply jsReply(const QByteArray &js)
{
    return HttpTestServer::Reply{200, "{\"js\":" + js + "}", {{"Content-Type", "text/javascript"}}, 0, false};
}

QByteArray valueOf(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toUtf8();
}

} // namespace

FakeStalkerPortal::FakeStalkerPortal()
{
    answerJs("get_profile", R"({"id":"1","status":0})");
    m_server.on(kScript, [this](const HttpTestServer::Request &request) { return serve(request); });
}

bool FakeStalkerPortal::start()
{
    return m_server.start();
}

QString FakeStalkerPortal::address() const
{
    return m_server.baseUrl() + QStringLiteral("/stalker_portal/c/");
}

void FakeStalkerPortal::answerJs(const QByteArray &action, const QByteArray &js)
{
    m_answers.insert(action, jsReply(js));
}

void FakeStalkerPortal::answer(const QByteArray &action, HttpTestServer::Reply reply)
{
    m_answers.insert(action, std::move(reply));
}

QList<QUrlQuery> FakeStalkerPortal::queries() const
{
    QList<QUrlQuery> result;
    for (const auto &request : m_server.requests())
        result.append(QUrlQuery(request.url()));
    return result;
}

int FakeStalkerPortal::count(const QByteArray &action) const
{
    int n = 0;
    for (const QUrlQuery &query : queries())
        n += valueOf(query, "action") == action;
    return n;
}

HttpTestServer::Reply FakeStalkerPortal::serve(const HttpTestServer::Request &request)
{
    if (down)
        return HttpTestServer::Reply{.hangUp = true};
    const QUrlQuery query(request.url());
    const QByteArray action = valueOf(query, "action");
    if (action == "handshake") {
        // A scripted handshake leaves m_handedOut untouched, so on its own it does not let later
        // calls through.
        if (m_answers.contains(action))
            return m_answers.value(action);
        m_handedOut = token;
        return jsReply(token.isEmpty() ? QByteArray(R"({"random":"x"})") : "{\"token\":\"" + token + "\"}");
    }
    // The empty check comes first because after expireToken the comparison would otherwise be with
    // a bare "Bearer " prefix.
    if (m_handedOut.isEmpty() || request.headers.value("authorization") != "Bearer " + m_handedOut)
        return HttpTestServer::Reply{401, "Unauthorized", {}, 0, false};
    if (m_answers.contains(action))
        return m_answers.value(action);
    if (action == "get_ordered_list")
        return page(query);
    return HttpTestServer::Reply{200, "Unknown action", {}, 0, false};
}

HttpTestServer::Reply FakeStalkerPortal::page(const QUrlQuery &query) const
{
    // An unscripted type yields a default Listing, so the reply is a well-formed page without
    // items.
    const Listing listing = listings.value(valueOf(query, "type"));
    const int p = valueOf(query, "p").toInt();
    if (listing.brokenFromPage && p >= *listing.brokenFromPage)
        return HttpTestServer::Reply{200, "Error: database is busy", {}, 0, false};
    // Pages count from 1: with 14 per page, p=2 takes the items at 14 to 27. A page past the end
    // is empty, and so is a missing p, which reads as 0 and asks for mid(-14, 14).
    const QList<QByteArray> items = listing.items.mid(qsizetype(p - 1) * listing.perPage, listing.perPage);
    QByteArray js = "{\"max_page_items\":\"" + QByteArray::number(listing.perPage) + "\"";
    if (listing.total)
        js += ",\"total_items\":" + *listing.total;
    js += ",\"data\":[" + items.join(',') + "]}";
    return jsReply(js);
}

} // namespace tolvek::test
