/*
 * Turns a user name and a password into the fields of a sign-in, after asking the server for that
 * user's salt. The coroutine hands both the parsing of the reply and the derivation of the proof
 * to the thread pool and awaits each, so its own thread is not held up. The reply leads to one of
 * three ends: no fields, the password itself, or the derived proof in its place.
 */
#include "core/support/supporter_anmeldung.h"

#include "core/config/build_values.h"
#include "core/crypto/crypto.h"
#include "core/net/http_client.h"
#include "core/support/support_http.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kRunden = 210'000;
constexpr qsizetype kLaenge = 32;
constexpr qint64 kSaltHoechstens = 64 * 1024;

/// What the salt request brought: a JSON object or not, and with scheme 2 and a text salt that salt.
struct SaltAntwort
{
    bool objekt = false;
    std::optional<QString> salt;
};

SaltAntwort saltLesen(const QByteArray &body)
{
    const std::optional<Json> gelesen = supportObjekt(body);
    if (!gelesen)
        return {};
    const Json &antwort = *gelesen;
    const auto schema = antwort.find("scheme");
    const auto salt = antwort.find("salt");
    // Truncation lets 2.0 count as 2, while the text "2" fails the number test and leads to the
    // password branch.
    if (schema == antwort.end() || !schema->is_number() || jsonTruncated(*schema) != 2 || salt == antwort.end() ||
        !salt->is_string())
        return {true, std::nullopt};
    return {true, QString::fromStdString(salt->get<std::string>())};
}

} // namespace

QString authBeweis(const QString &password, const QString &salt)
{
    return authBeweis(password, salt, QStringLiteral(TOLVEK_SUPPORT_PROOF_LABEL));
}

QString authBeweis(const QString &password, const QString &salt, const QString &label)
{
    QByteArray geheim = password.toUtf8();
    QByteArray beweis = crypto::pbkdf2Sha256(geheim, (label + QLatin1Char(':') + salt).toUtf8(), kRunden, kLaenge);
    crypto::wipe(geheim);
    const QString hex = QString::fromLatin1(beweis.toHex());
    // Wiped only after toHex() has copied the bytes; in the other order the hex would show the
    // cleared buffer.
    crypto::wipe(beweis);
    return hex;
}

// User and password are taken by value because the coroutine's frame must own them across the
// co_awaits; the client is a reference and has to outlive the task.
QCoro::Task<std::optional<LoginFelder>> supporterLoginFelder(HttpClient &client, QString user, QString password)
{
    HttpRequest request =
        supportAnfrage(QStringLiteral("/support.php"), "GET", QStringLiteral("salt"), kSaltHoechstens);
    request.query.addQueryItem(QStringLiteral("user"), user.trimmed());
    QCoro::Task<HttpAntwort> gesendet = client.senden(std::move(request));
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!antwort.ok())
        co_return std::nullopt;
    auto gelesen = QtConcurrent::run(saltLesen, antwort.body);
    const SaltAntwort salt = co_await gelesen;
    if (!salt.objekt)
        co_return std::nullopt;
    if (!salt.salt)
        co_return LoginFelder{{QStringLiteral("pass"), password}};
    auto abgeleitet = QtConcurrent::run([password, s = *salt.salt] { return authBeweis(password, s); });
    const QString beweis = co_await abgeleitet;
    co_return LoginFelder{{QStringLiteral("authHash"), beweis}};
}

} // namespace tolvek
