#include "core/support/support_service.h"

#include "core/config/app_settings.h"
#include "core/config/tolvek_dio.h"
#include "core/crypto/crypto.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_http.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kChat = QStringLiteral("/chat.php");
const QString kAttach = QStringLiteral("/attach.php");
/// The object of a successful reply; an empty object for anything else.
Json antwortObjekt(const HttpAntwort &antwort)
{
    return antwort.ok() ? supportObjekt(antwort.body).value_or(Json::object()) : Json::object();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Runs on a worker: the list is outside data, and opening every message and attachment takes its time.
ChatAbruf nachrichtenLesen(const QByteArray &body, const ChatOeffner &oeffner)
{
    const std::optional<Json> gelesen = supportJson(body);
    if (!gelesen)
        return {std::nullopt, QStringLiteral("Antwort zu tief verschachtelt")};
    const Json &antwort = *gelesen;
    if (!antwort.is_object())
        return {std::nullopt, QStringLiteral("Antwort ist kein JSON-Objekt")};
    const auto liste = antwort.find("messages");
    if (liste == antwort.end() || !liste->is_array())
        return {std::nullopt, QStringLiteral("Antwort ohne Nachrichtenliste")};

    QList<ChatMessage> nachrichten;
    for (const Json &eintrag : *liste) {
        if (!eintrag.is_object())
            continue;
        std::optional<ChatMessage> kopf = ChatMessage::kopfAus(eintrag);
        if (!kopf)
            continue;
        ChatMessage nachricht = std::move(*kopf);
        const QString kCust = jsonText(eintrag, "k_cust");
        const std::optional<QString> text = oeffner.text(kCust, jsonText(eintrag, "body"));
        if (!text) {
            nachricht.body = SupportService::kUnlesbar;
        } else {
            nachricht.body = *text;
            const QString audio = jsonText(eintrag, "audio");
            if (!audio.isEmpty()) {
                const std::optional<QByteArray> bytes = oeffner.bytes(kCust, audio);
                if (bytes)
                    nachricht.anhang = SprachAnhang::lesen(*bytes);
            }
        }
        nachrichten.append(std::move(nachricht));
    }
    return {std::move(nachrichten), {}};
}

} // namespace

std::optional<ChatMessage> ChatMessage::kopfAus(const nlohmann::ordered_json &eintrag)
{
    const auto id = eintrag.find("id");
    const std::optional<qint64> nummer = id != eintrag.end() ? jsonTruncated(*id) : std::nullopt;
    if (!nummer)
        return std::nullopt;
    ChatMessage nachricht;
    nachricht.id = *nummer;
    nachricht.fromSupporter = jsonText(eintrag, "sender") == QLatin1String("supporter");
    const auto at = eintrag.find("at");
    nachricht.at = QDateTime::fromSecsSinceEpoch(at != eintrag.end() ? jsonTruncated(*at).value_or(0) : 0);
    return nachricht;
}

SupportService::SupportService() : SupportService(herstellerServer(), AppSettings::instance()) {}

SupportService::SupportService(QString server, AppSettings &settings, std::chrono::milliseconds timeout)
    : m_dio(tolvekDio(timeout, timeout)), m_settings(settings)
{
    m_dio.setBaseUrl(server);
}

SupportService::~SupportService() = default;

QString SupportService::keyFuerListe(const QString &server, const QString &password, const QString &user)
{
    const QString text = server + QLatin1Char('|') + user + QLatin1Char('|') + password;
    return QString::fromLatin1(crypto::sha256(text.toUtf8()).toHex());
}

void SupportService::setAccountKeyOverride(std::optional<QString> key)
{
    m_override = std::move(key);
    m_supporterPub.clear();
    ++m_gespraech;
}

QString SupportService::accountKey() const
{
    if (m_override && !m_override->isEmpty())
        return *m_override;
    return keyFuerListe(m_settings.xtreamHost, m_settings.xtreamPassword.text(), m_settings.xtreamUsername.text());
}

// Not a coroutine: the request is complete before anything is awaited.
QCoro::Task<HttpAntwort> SupportService::post(const QString &action, const Json &body, const QString &path)
{
    return m_dio.senden(supportPost(path.isEmpty() ? kChat : path, action, body, kAntwortHoechstens));
}

QCoro::Task<> SupportService::checkUnread()
{
    if (!m_settings.isConfigured())
        co_return;
    HttpRequest request = supportAnfrage(kChat, "GET", {}, kAntwortHoechstens);
    request.query.addQueryItem(QStringLiteral("key"), accountKey());
    request.query.addQueryItem(QStringLiteral("do"), QStringLiteral("unread"));
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(std::move(request));
    const HttpAntwort antwort = co_await std::move(gesendet);
    const Json objekt = antwortObjekt(antwort);
    if (!jsonIsTrue(objekt, "ok"))
        co_return;
    const auto unread = objekt.find("unread");
    m_ungelesen.melden(int(unread != objekt.end() ? jsonTruncated(*unread).value_or(0) : 0));
}

QCoro::Task<ChatAbruf> SupportService::fetch(qint64 since)
{
    // Opening needs the own key; before the first sealing of this process it may not be loaded yet.
    QCoro::Task<std::optional<QString>> schluessel = ChatCrypto::instance().oeffentlicher();
    co_await std::move(schluessel);
    HttpRequest request = supportAnfrage(kChat, "GET", {}, kListeHoechstens);
    request.query.addQueryItem(QStringLiteral("key"), accountKey());
    request.query.addQueryItem(QStringLiteral("since"), QString::number(since));
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(std::move(request));
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!antwort.ok())
        co_return ChatAbruf{std::nullopt, antwort.fehler->message};
    const ChatOeffner oeffner = ChatCrypto::instance().oeffner().value_or(ChatOeffner());
    auto gelesen = QtConcurrent::run(nachrichtenLesen, antwort.body, oeffner);
    co_return co_await gelesen;
}

QCoro::Task<> SupportService::markSeen()
{
    Json body = Json::object();
    body["key"] = utf8(accountKey());
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("seen"), body);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (antwort.ok())
        m_ungelesen.melden(0);
}

QCoro::Task<SupportKanal> SupportService::schluesselTauschen(QString name)
{
    const int gespraech = m_gespraech;
    const QString key = accountKey();
    QCoro::Task<std::optional<QString>> schluessel = ChatCrypto::instance().oeffentlicher();
    const std::optional<QString> eigener = co_await std::move(schluessel);
    if (!eigener)
        co_return SupportKanal::keinNetz;
    Json body = Json::object();
    body["key"] = utf8(key);
    body["pub"] = utf8(*eigener);
    body["name"] = utf8(name);
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("pubkey"), body);
    const HttpAntwort antwort = co_await std::move(gesendet);
    const Json objekt = antwortObjekt(antwort);
    if (!jsonIsTrue(objekt, "ok"))
        co_return SupportKanal::keinNetz;
    const QString pub = jsonText(objekt, "supporterPub");
    if (gespraech == m_gespraech)
        m_supporterPub = pub;
    co_return pub.isEmpty() ? SupportKanal::keinAnbieter : SupportKanal::bereit;
}

QCoro::Task<bool> SupportService::kanalBereit(QString name)
{
    if (!m_supporterPub.isEmpty())
        co_return true;
    QCoro::Task<SupportKanal> tausch = schluesselTauschen(name);
    const SupportKanal kanal = co_await std::move(tausch);
    co_return kanal == SupportKanal::bereit;
}

QCoro::Task<bool> SupportService::versiegeltSenden(QString key, Json inhalt, QString kCust, QString kSupp, QString name)
{
    Json body = Json::object();
    body["key"] = utf8(key);
    for (auto feld = inhalt.begin(); feld != inhalt.end(); ++feld)
        body[feld.key()] = feld.value();
    body["kCust"] = utf8(kCust);
    body["kSupp"] = utf8(kSupp);
    body["name"] = utf8(name);
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("send"), body);
    const HttpAntwort antwort = co_await std::move(gesendet);
    co_return antwort.ok() && supportBestaetigt(antwort.body);
}

QCoro::Task<bool> SupportService::send(QString text, QString name)
{
    QCoro::Task<bool> kanal = kanalBereit(name);
    if (!co_await std::move(kanal))
        co_return false;
    const QString key = accountKey();
    QCoro::Task<std::optional<ChatVersiegelt>> siegel = ChatCrypto::instance().verschluesseln(text, m_supporterPub);
    const std::optional<ChatVersiegelt> versiegelt = co_await std::move(siegel);
    if (!versiegelt)
        co_return false;
    QCoro::Task<bool> gesendet =
        versiegeltSenden(key, Json{{"body", utf8(versiegelt->body)}}, versiegelt->kCust, versiegelt->kSupp, name);
    co_return co_await std::move(gesendet);
}

QCoro::Task<bool> SupportService::sendSprache(SprachAnhang anhang, QString name)
{
    QCoro::Task<bool> kanal = kanalBereit(name);
    if (!co_await std::move(kanal))
        co_return false;
    const QString key = accountKey();
    QCoro::Task<std::optional<ChatVersiegeltMitAnhang>> siegel = ChatCrypto::instance().verschluesselnMitAnhang(
        SprachAnhang::ersatzText(anhang.sekunden), anhang.kodieren(), m_supporterPub);
    const std::optional<ChatVersiegeltMitAnhang> versiegelt = co_await std::move(siegel);
    if (!versiegelt)
        co_return false;
    QCoro::Task<bool> gesendet =
        versiegeltSenden(key, Json{{"body", utf8(versiegelt->body)}, {"audio", utf8(versiegelt->anhang)}},
                         versiegelt->kCust, versiegelt->kSupp, name);
    co_return co_await std::move(gesendet);
}

QCoro::Task<std::optional<QString>> SupportService::attachToReseller(QString code)
{
    if (!m_settings.isConfigured())
        co_return std::nullopt;
    Json body = Json::object();
    body["key"] = utf8(accountKey());
    body["code"] = utf8(code.trimmed());
    QCoro::Task<HttpAntwort> gesendet = post({}, body, kAttach);
    const HttpAntwort antwort = co_await std::move(gesendet);
    const Json objekt = antwortObjekt(antwort);
    if (!jsonIsTrue(objekt, "ok"))
        co_return std::nullopt;
    co_return jsonText(objekt, "name");
}

QCoro::Task<> SupportService::reportExpiry(std::optional<QDateTime> expiry)
{
    if (!expiry || !m_settings.isConfigured())
        co_return;
    Json body = Json::object();
    body["key"] = utf8(accountKey());
    body["expiresAt"] = expiry->toSecsSinceEpoch();
    body["name"] = "";
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("expiry"), body);
    co_await std::move(gesendet);
}

} // namespace tolvek
