/*
 * Exchanges access data through a relay in two halves that have to agree on the code and the JSON
 * field names. On the sending side, `send` checks the settings and builds the payload, and `put`
 * seals and posts it. On the receiving side, `poll` posts the code and leaves opening the blob and
 * checking its fields to a worker thread. `apply` then writes the resulting transfer to the
 * settings and stops at the first write that fails.
 */
#include "core/pairing/pair_service.h"

#include "core/config/app_settings.h"
#include "core/config/tolvek_dio.h"
#include "core/crypto/crypto.h"
#include "core/pairing/pairing_key.h"
#include "core/sync/sync_service.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kPairPath = QStringLiteral("/pair.php");
// The answers are a flag or one blob of a few access fields.
constexpr qint64 kMaxPairAnswerBytes = 64 * 1024;
// A byte at or above this is drawn again, so that every symbol of the alphabet is equally likely (240 = 8 × 30).
constexpr int kPairRejectFrom = 240;

// Parsing runs with exceptions off: broken JSON gives a discarded value, which is no object and
// ends as an empty one, like a list or a bare number. Callers can therefore look up fields without
// a check of their own.
Json pairAnswerObject(const QByteArray &body)
{
    Json answer = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return answer.is_object() ? answer : Json::object();
}

HttpRequest pairRequest(const QString &action, const Json &body)
{
    HttpRequest request;
    request.path = kPairPath;
    request.query.addQueryItem(QStringLiteral("do"), action);
    request.method = "POST";
    request.body = QByteArray::fromStdString(body.dump());
    // A longer answer comes back as a failed request, so `put` reports `kKeineVerbindung` and
    // `poll` returns nothing.
    request.maxBodyBytes = kMaxPairAnswerBytes;
    return request;
}

// A text field of the payload; a value of another kind makes the whole payload unusable.
std::optional<QString> pairText(const Json &object, const char *key)
{
    // A missing or null field counts as an empty text, which is valid; only nullopt marks the
    // payload as unusable. Callers have to test the optional and the text separately.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return QString();
    if (!found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A list field, each element as text; nothing when the value is not a list.
std::optional<QStringList> pairList(const Json &object, const char *key, bool trimmed)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return QStringList();
    if (!found->is_array())
        return std::nullopt;
    QStringList out;
    for (const Json &element : *found) {
        // Only texts are taken directly, because `dump` would put quotes around them; a number 3
        // becomes "3" and true becomes "true".
        QString text = QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
        if (trimmed) {
            text = text.trimmed();
            if (text.isEmpty())
                continue;
        }
        out.append(text);
    }
    return out;
}

// The take answer, read off the interface thread: the blob comes from outside.
std::optional<PairTransfer> readPairAnswer(const QByteArray &key, const QByteArray &body)
{
    const Json answer = pairAnswerObject(body);
    const QString blob = jsonText(answer, "blob");
    if (blob.isEmpty())
        return std::nullopt;
    const std::optional<QString> plain = SealedBlob::open(key, blob);
    if (!plain)
        return std::nullopt;
    const QByteArray utf8 = plain->toUtf8();
    const Json payload = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (!payload.is_object())
        return std::nullopt;

    const std::optional<QString> host = pairText(payload, "host");
    const std::optional<QString> user = pairText(payload, "user");
    const std::optional<QString> pass = pairText(payload, "pass");
    const std::optional<QString> m3u = pairText(payload, "m3u");
    const std::optional<QString> tmdb = pairText(payload, "tmdb");
    const std::optional<QStringList> hosts = pairList(payload, "hosts", true);
    const std::optional<QStringList> hostmode = pairList(payload, "hostmode", false);
    const std::optional<QStringList> hostshow = pairList(payload, "hostshow", false);
    if (!host || !user || !pass || !m3u || !tmdb || !hosts || !hostmode || !hostshow)
        return std::nullopt;
    // Either a complete account or a playlist address is enough: host and user without a password
    // are refused unless `m3u` is filled.
    const bool account = !host->isEmpty() && !user->isEmpty() && !pass->isEmpty();
    if (!account && m3u->isEmpty())
        return std::nullopt;

    PairTransfer transfer;
    // Clamped before the cast, so 5000000000 ends as 2147483647 instead of wrapping. Without a
    // usable number `dlMax` stays unset, which is not the same as 0.
    if (const auto dlMax = payload.find("dlMax"); dlMax != payload.end())
        if (const std::optional<qint64> whole = jsonTruncated(*dlMax))
            transfer.dlMax =
                int(std::clamp<qint64>(*whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    transfer.hidden = jsonIsTrue(payload, "hidden");
    transfer.host = *host;
    transfer.hostmode = *hostmode;
    transfer.hosts = *hosts;
    transfer.hostshow = *hostshow;
    transfer.m3u = *m3u;
    transfer.pass = *pass;
    transfer.tmdb = *tmdb;
    transfer.user = *user;
    return transfer;
}

} // namespace

// `settings` is kept by reference and has to outlive the service. An empty `random` is replaced by
// `crypto::randomBytes`, so `newCode` can call it unchecked.
PairService::PairService(QString server, AppSettings &settings, RandomSource random, SealedBlob blob,
                         std::chrono::milliseconds timeout)
    : m_dio(tolvekDio(timeout, timeout)), m_settings(settings),
      m_random(random ? std::move(random) : RandomSource(&crypto::randomBytes)), m_blob(std::move(blob))
{
    m_dio.setBaseUrl(server);
}

PairService &PairService::instance()
{
    static PairService service(herstellerServer(), AppSettings::instance());
    return service;
}

QString PairService::newCode() const
{
    QString code;
    while (code.size() < kCodeLength) {
        // Asks only for the symbols still missing: if one of 12 bytes is rejected, the next round
        // draws one. An empty draw discards the partial code, as otherwise the loop would never
        // end.
        const QByteArray bytes = m_random(kCodeLength - code.size());
        if (bytes.isEmpty())
            return {};
        for (const char byte : bytes) {
            const int value = static_cast<unsigned char>(byte);
            // Byte 65 gives 65 % 30 = 5, the symbol "7"; byte 250 is skipped. The size check holds
            // the length even if the source returns more bytes than asked for.
            if (value < kPairRejectFrom && code.size() < kCodeLength)
                code.append(kAlphabet.at(value % kAlphabet.size()));
        }
    }
    return code;
}

QString PairService::normalized(const QString &typed)
{
    QString out;
    // Upper-casing comes first, or lower-case letters would be dropped: "ab-2 c" becomes "AB2C".
    for (const QChar c : typed.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

QCoro::Task<std::optional<QString>> PairService::send(QString code)
{
    const QString normal = normalized(code);
    // Counted after normalising, so "AB-12 C" has five characters and is refused.
    if (normal.size() < kMinCodeLength)
        co_return kCodeFehlt;
    if (m_settings.lineVerborgen())
        co_return kVersiegelt;
    if (!m_settings.isConfigured())
        co_return kKeinZugang;

    Json payload = Json::object();
    payload["host"] = m_settings.xtreamHost.toStdString();
    // The three lists travel together or not at all; the receiver reads missing ones as empty.
    if (!m_settings.alleAdressen().isEmpty()) {
        payload["hosts"] = jsonTextList(m_settings.alleAdressen());
        payload["hostmode"] = jsonTextList(m_settings.xtreamModi);
        payload["hostshow"] = jsonTextList(m_settings.xtreamAnzeige);
    }
    payload["user"] = m_settings.xtreamUsername.text().toStdString();
    payload["pass"] = m_settings.xtreamPassword.text().toStdString();
    payload["tmdb"] = m_settings.tmdbApiKey.text().toStdString();
    // Sent only while the playlist is the active source: `apply` prefers `m3u` to the account, so
    // a leftover address would make the receiver set up the wrong one.
    if (m_settings.sourceKind == SourceKind::m3u)
        payload["m3u"] = m_settings.m3uUrl.text().toStdString();
    for (const PlaylistEintrag &entry : m_settings.playlists)
        if (entry.value(QStringLiteral("id")) == m_settings.activePlaylistId) {
            if (const QString name = entry.value(QStringLiteral("name")); !name.isEmpty())
                payload["name"] = name.toStdString();
            break;
        }
    co_return co_await put(normal, QString::fromStdString(payload.dump()));
}

QCoro::Task<std::optional<QString>> PairService::put(QString code, QString payload)
{
    const std::optional<QString> blob = m_blob.seal(pairingKey(code), payload);
    if (!blob)
        co_return kFehlgeschlagen;
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["blob"] = blob->toStdString();
    const HttpAntwort answer = co_await m_dio.senden(pairRequest(QStringLiteral("put"), body));
    // A status outside 200–299 is a failure too and gets the connection text; `kFehlgeschlagen` is
    // for an answer that arrived without "ok".
    if (!answer.ok())
        co_return kKeineVerbindung;
    if (!jsonIsTrue(pairAnswerObject(answer.body), "ok"))
        co_return kFehlgeschlagen;
    co_return std::nullopt;
}

// The code is used as given, for the request and the key alike, so it must already have the
// normalised form that `send` uses.
QCoro::Task<std::optional<PairTransfer>> PairService::poll(QString code)
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    const HttpAntwort answer = co_await m_dio.senden(pairRequest(QStringLiteral("take"), body));
    if (!answer.ok())
        co_return std::nullopt;
    // The worker gets its own copies of key and body and touches no member of the service.
    co_return co_await QtConcurrent::run(readPairAnswer, pairingKey(code), answer.body);
}

QCoro::Task<bool> PairService::apply(PairTransfer transfer)
{
    // The key is written first and not taken back if a later write fails.
    if (!transfer.tmdb.isEmpty() && !co_await m_settings.saveTmdbKey(transfer.tmdb))
        co_return false;
    if (!transfer.m3u.isEmpty()) {
        if (!co_await m_settings.saveM3u(transfer.m3u))
            co_return false;
    } else if (!transfer.host.isEmpty() && !transfer.user.isEmpty() && !transfer.pass.isEmpty()) {
        AccessOptions options;
        options.hidden = transfer.hidden;
        options.dlMax = transfer.dlMax;
        // Modes and display values count only together with addresses; without `hosts` the options
        // keep their defaults.
        if (!transfer.hosts.isEmpty()) {
            options.hosts = transfer.hosts;
            options.modi = transfer.hostmode;
            options.anzeige = transfer.hostshow;
        }
        if (!co_await m_settings.saveAccess(transfer.host, transfer.pass, transfer.user, std::move(options)))
            co_return false;
    } else {
        // No new access was stored, at most the key, so there is nothing to pull.
        co_return true;
    }
    co_await SyncService::instance().pullAfterSetup();
    co_return true;
}

} // namespace tolvek
