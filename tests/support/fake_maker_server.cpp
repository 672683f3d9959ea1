#include "support/fake_maker_server.h"

#include "core/config/build_values.h"
#include "core/utils/json_values.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvek::test {

namespace {

using Json = nlohmann::ordered_json;

HttpTestServer::Reply answer(const Json &body, int status = 200)
{
    return HttpTestServer::Reply{status, QByteArray::fromStdString(body.dump()), {}, 0, false};
}

} // namespace

bool FakeMakerServer::start()
{
    if (!m_loopback.start())
        return false;
    m_loopback.server.on("/sync.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = sync(request);
        reply.delayMs = delayMs;
        reply.trickleMs = trickleMs;
        return reply;
    });
    m_loopback.server.on("/pair.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = pair(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.on("/meineip.php", [this](const HttpTestServer::Request &request) {
        EXPECT_FALSE(request.headers.contains("x-app-token")) << "the address check carries the application token";
        return HttpTestServer::Reply{meineIpStatus, meineIp, {}, delayMs, false};
    });
    return true;
}

QList<HttpTestServer::Request> FakeMakerServer::requestsTo(const QByteArray &path, const QByteArray &method) const
{
    QList<HttpTestServer::Request> out;
    for (const HttpTestServer::Request &request : requests())
        if (request.method == method && request.url().path().toUtf8() == path)
            out.append(request);
    return out;
}

HttpTestServer::Reply FakeMakerServer::pair(const HttpTestServer::Request &request)
{
    const bool tokenOk = request.headers.value("x-app-token") == TOLVEK_APP_TOKEN;
    const bool typeOk = request.headers.value("content-type") == "application/json";
    EXPECT_TRUE(tokenOk && typeOk) << "a pairing request without the application token or JSON type";
    if (!tokenOk || !typeOk)
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};
    if (request.method != "POST")
        return answer(Json::object(), 405);

    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString code = jsonText(body, "code");
    if (code.isEmpty())
        return answer(Json::object(), 400);
    const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
    if (action == QLatin1String("put")) {
        pairBlobs[code] = jsonText(body, "blob");
        if (!pairPutAnswer.isEmpty())
            return HttpTestServer::Reply{200, pairPutAnswer, {}, 0, false};
        return answer({{"ok", true}});
    }
    if (action == QLatin1String("take")) {
        const QString blob = pairTakeRepeatable ? pairBlobs.value(code) : pairBlobs.take(code);
        return answer(blob.isEmpty() ? Json::object() : Json{{"blob", blob.toStdString()}});
    }
    return answer(Json::object(), 400);
}

HttpTestServer::Reply FakeMakerServer::sync(const HttpTestServer::Request &request)
{
    const bool tokenOk = request.headers.value("x-app-token") == TOLVEK_APP_TOKEN;
    const bool typeOk = request.headers.value("content-type") == "application/json";
    EXPECT_TRUE(tokenOk && typeOk) << "a maker's-server request without the application token or JSON type: "
                                   << request.target.toStdString();
    if (!tokenOk || !typeOk)
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};

    if (request.method == "GET") {
        const QUrlQuery query(request.url());
        const Vault vault = vaults.value(query.queryItemValue(QStringLiteral("key")));
        Json body = {{"ok", true}, {"rev", vault.rev}};
        if (query.queryItemValue(QStringLiteral("nur_rev")) != QLatin1String("1"))
            body["blob"] = vault.blob.toStdString();
        return answer(body);
    }
    if (request.method != "POST")
        return answer(Json::object(), 405);

    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString id = jsonText(body, "key");
    if (id.isEmpty() || !body.contains("rev") || !body["rev"].is_number_integer() || !body.contains("updatedAt"))
        return answer(Json::object(), 400);
    if (stale != Stale::never) {
        if (stale == Stale::once)
            stale = Stale::never;
        return answer({{"stale", true}});
    }
    const qint64 rev = body["rev"].get<qint64>();
    if (rev != vaults.value(id).rev && !(rev == 0 && revZeroAlwaysWrites))
        return answer({{"stale", true}});
    Vault &vault = vaults[id];
    vault.rev += 1;
    vault.blob = jsonText(body, "blob");
    const auto updatedAt = body.find("updatedAt");
    vault.updatedAt = updatedAt->is_number_integer() ? updatedAt->get<qint64>() : -1;
    if (storesWithoutRev)
        return answer({{"ok", true}});
    return answer({{"ok", true}, {"rev", vault.rev}});
}

} // namespace tolvek::test
