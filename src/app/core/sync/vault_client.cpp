#include "core/sync/vault_client.h"

#include "core/config/tolvek_dio.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kPath = QStringLiteral("/sync.php");
// The vault carries every profile file; the other answers are a few fields.
constexpr qint64 kMaxVaultBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// The server's answer as an object; anything else reads as an empty one.
Json answerObject(const QByteArray &body)
{
    Json answer = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return answer.is_object() ? answer : Json::object();
}

// The answer's "rev" when it is a number, as an integer.
std::optional<qint64> revOf(const Json &answer)
{
    const auto found = answer.find("rev");
    return found != answer.end() ? jsonTruncated(*found) : std::nullopt;
}

// The fetch answer, read off the interface thread: a vault of many profiles takes a while to open and decode.
VaultFetch readFetchAnswer(const QByteArray &key, const QByteArray &body)
{
    const Json object = answerObject(body);
    // An answer without "ok" (a maintenance page served with 200, a proxy's error text) says nothing about the
    // vault: taken as empty, a deletion or a pull would go ahead on nothing.
    if (!jsonIsTrue(object, "ok"))
        return VaultFetch{true, std::nullopt, std::nullopt, false};
    VaultFetch fetched{false, revOf(object).value_or(0), std::nullopt, false};
    const auto blob = object.find("blob");
    if (blob == object.end() || !blob->is_string() || blob->get_ref<const std::string &>().empty())
        return fetched;
    // A blob that does not open counts as an empty vault; a plain text that is not JSON is a failure.
    if (const std::optional<QString> plain = SealedBlob::open(key, QString::fromStdString(blob->get<std::string>()))) {
        VaultContent content = VaultDocument::read(*plain);
        fetched.failed = !content.isJson;
        fetched.files = std::move(content.files);
    } else {
        fetched.unreadable = true;
    }
    return fetched;
}

} // namespace

VaultClient::VaultClient(QString server, Clock &clock, SealedBlob blob, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds deadline)
    : m_dio(tolvekDio(timeout, timeout)), m_clock(clock), m_blob(std::move(blob)), m_deadline(deadline)
{
    m_dio.setBaseUrl(server);
}

HttpRequest VaultClient::request(QByteArray method, qint64 maxBodyBytes) const
{
    HttpRequest request;
    request.path = kPath;
    request.method = std::move(method);
    request.maxBodyBytes = maxBodyBytes;
    request.deadlineMs = int(m_deadline.count());
    return request;
}

VaultClient::VaultClient() : VaultClient(herstellerServer(), Clock::system()) {}

QCoro::Task<HttpAntwort> VaultClient::post(VaultRef vault, SyncFiles files, qint64 rev)
{
    // One moment for both stamps: the document's in milliseconds, the request's in whole seconds.
    const qint64 nowMs = m_clock.nowMs();
    const std::optional<QString> blob = m_blob.seal(vault.key, VaultDocument::text(files, nowMs));
    if (!blob)
        co_return HttpAntwort::failed(HttpFehlerArt::sonstiges, QStringLiteral("vault blob could not be sealed"));
    Json body = Json::object();
    body["key"] = vault.id.toStdString();
    body["blob"] = blob->toStdString();
    body["updatedAt"] = nowMs / 1000;
    body["rev"] = rev;
    HttpRequest anfrage = request("POST", kMaxAnswerBytes);
    anfrage.body = QByteArray::fromStdString(body.dump());
    co_return co_await m_dio.senden(std::move(anfrage));
}

QCoro::Task<VaultUpload> VaultClient::upload(VaultRef vault, SyncFiles files, qint64 rev)
{
    const HttpAntwort answer = co_await post(std::move(vault), std::move(files), rev);
    if (!answer.ok())
        co_return VaultUpload{true, false, std::nullopt};
    const Json object = answerObject(answer.body);
    if (jsonIsTrue(object, "stale"))
        co_return VaultUpload{false, true, std::nullopt};
    // The server names the revision of every upload it stored; without one nothing says it did.
    const std::optional<qint64> neu = revOf(object);
    co_return VaultUpload{!neu, false, neu};
}

QCoro::Task<bool> VaultClient::push(VaultRef vault, SyncFiles files)
{
    const HttpAntwort answer = co_await post(std::move(vault), std::move(files), 0);
    co_return answer.ok();
}

QCoro::Task<VaultFetch> VaultClient::fetch(VaultRef vault)
{
    HttpRequest anfrage = request("GET", kMaxVaultBytes);
    anfrage.query.addQueryItem(QStringLiteral("key"), vault.id);
    const HttpAntwort answer = co_await m_dio.senden(std::move(anfrage));
    if (!answer.ok())
        co_return VaultFetch{true, std::nullopt, std::nullopt, false};
    co_return co_await QtConcurrent::run(readFetchAnswer, vault.key, answer.body);
}

QCoro::Task<std::optional<qint64>> VaultClient::revision(QString vaultId)
{
    HttpRequest anfrage = request("GET", kMaxAnswerBytes);
    anfrage.query.addQueryItem(QStringLiteral("key"), vaultId);
    anfrage.query.addQueryItem(QStringLiteral("nur_rev"), QStringLiteral("1"));
    const HttpAntwort answer = co_await m_dio.senden(std::move(anfrage));
    if (!answer.ok())
        co_return std::nullopt;
    const Json object = answerObject(answer.body);
    if (!jsonIsTrue(object, "ok"))
        co_return std::nullopt;
    co_return revOf(object).value_or(0);
}

} // namespace tolvek
