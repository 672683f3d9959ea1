// The supporter side of the support service: sign-in, the customers' threads, their messages and the answers.

#include "core/support/support_service.h"

#include "core/support/support_http.h"
#include "core/support/supporter_anmeldung.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kSupporterPfad = QStringLiteral("/support.php");

/// What a sign-in answer says: the token, or the "error" text of a refusal.
struct LoginAntwort
{
    QString token;
    QString error;
};

LoginAntwort loginLesen(const QByteArray &body)
{
    const std::optional<Json> objekt = supportObjekt(body);
    if (!objekt)
        return {};
    return {jsonText(*objekt, "token"), jsonText(*objekt, "error")};
}

/// The messages of a thread as the server delivers them to the supporter: plain bodies, nothing to open. None when
/// the answer is no JSON object.
std::optional<QList<ChatMessage>> supporterNachrichtenLesen(const QByteArray &body)
{
    const std::optional<Json> objekt = supportObjekt(body);
    if (!objekt)
        return std::nullopt;
    QList<ChatMessage> nachrichten;
    const auto liste = objekt->find("messages");
    if (liste == objekt->end() || !liste->is_array())
        return nachrichten;
    for (const Json &eintrag : *liste) {
        if (!eintrag.is_object())
            continue;
        std::optional<ChatMessage> nachricht = ChatMessage::kopfAus(eintrag);
        if (!nachricht)
            continue;
        nachricht->body = jsonText(eintrag, "body");
        nachrichten.append(std::move(*nachricht));
    }
    return nachrichten;
}

} // namespace

HttpRequest SupportService::supporterOpts(QByteArray method, QString action) const
{
    HttpRequest request = supportAnfrage(kSupporterPfad, std::move(method), action, kListeHoechstens);
    request.headers.append({QByteArrayLiteral("X-Support-Token"), m_supporterToken.toUtf8()});
    return request;
}

QCoro::Task<std::optional<QString>> SupportService::supporterLogin(QString user, QString password, QString otp,
                                                                   QString ttl)
{
    m_otpNeeded = false;
    QCoro::Task<std::optional<LoginFelder>> felderHolen = supporterLoginFelder(m_dio, user, password);
    const std::optional<LoginFelder> felder = co_await std::move(felderHolen);
    if (!felder)
        co_return kKeineVerbindung;

    Json body = Json::object();
    body["user"] = user.trimmed().toStdString();
    for (const auto &[name, wert] : *felder)
        body[name.toStdString()] = wert.toStdString();
    body["otp"] = otp.trimmed().toStdString();
    body["ttl"] = ttl.toStdString();
    QCoro::Task<HttpAntwort> gesendet =
        m_dio.senden(supportPost(kSupporterPfad, QStringLiteral("login"), body, kAntwortHoechstens));
    const HttpAntwort antwort = co_await std::move(gesendet);
    auto gelesen = QtConcurrent::run(loginLesen, antwort.body);
    const LoginAntwort gelesenes = co_await gelesen;

    if (antwort.ok()) {
        if (gelesenes.token.isEmpty())
            co_return kFehlgeschlagen;
        m_supporterToken = gelesenes.token;
        co_return std::nullopt;
    }
    if (antwort.fehler->art != HttpFehlerArt::status)
        co_return kKeineVerbindung;
    const int status = antwort.fehler->status;
    if (status == 401 || gelesenes.error == QLatin1String("otp required")) {
        m_otpNeeded = true;
        co_return otp.trimmed().isEmpty() ? QStringLiteral("Bitte den 2FA-Code aus deiner Authenticator-App eingeben.")
                                          : QStringLiteral("Falscher 2FA-Code.");
    }
    if (status == 429)
        co_return QStringLiteral("Zu viele Versuche. Bitte 15 Minuten warten.");
    if (status == 403)
        co_return QStringLiteral("Benutzername oder Passwort falsch.");
    co_return kKeineVerbindung;
}

QCoro::Task<std::optional<QList<ChatThread>>> SupportService::supporterThreads()
{
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(supporterOpts("GET", QStringLiteral("list")));
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!antwort.ok())
        co_return std::nullopt;
    auto gelesen = QtConcurrent::run(&ChatThread::ausAntwort, antwort.body);
    co_return co_await gelesen;
}

QCoro::Task<std::optional<QList<ChatMessage>>> SupportService::supporterMessages(QString key, qint64 since)
{
    HttpRequest request = supporterOpts("GET", QStringLiteral("messages"));
    request.query.addQueryItem(QStringLiteral("key"), key);
    request.query.addQueryItem(QStringLiteral("since"), QString::number(since));
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(std::move(request));
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!antwort.ok())
        co_return std::nullopt;
    auto gelesen = QtConcurrent::run(supporterNachrichtenLesen, antwort.body);
    co_return co_await gelesen;
}

QCoro::Task<bool> SupportService::supporterSend(QString key, QString body)
{
    Json inhalt = Json::object();
    inhalt["key"] = key.toStdString();
    inhalt["body"] = body.toStdString();
    HttpRequest request = supporterOpts("POST", QStringLiteral("send"));
    request.maxBodyBytes = kAntwortHoechstens;
    request.body = QByteArray::fromStdString(inhalt.dump());
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(std::move(request));
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!antwort.ok())
        co_return false;
    auto gelesen = QtConcurrent::run(supportBestaetigt, antwort.body);
    co_return co_await gelesen;
}

} // namespace tolvek
