/*
 * Builds one problem report as JSON, posts it and turns the reply into a text for the user. `send`
 * leads the way: it reads the log tail if wanted, asks the server for its keys, lets `ChatCrypto`
 * seal text and log for them, and posts the result. The order matters, as sealing needs both the
 * log and the keys. A failed key request does not stop the report; it only leads to the plain
 * form.
 */
#include "core/support/report_service.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/build_values.h"
#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_http.h"
#include "core/support/support_service.h"
#include "core/utils/device_label.h"
#include "core/utils/json_values.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kBerichtPfad = QStringLiteral("/report.php");
// `toStdString` gives UTF-8, which the JSON library needs: it refuses to write strings in another
// encoding.
std::string berichtText(const QString &text)
{
    return text.toStdString();
}

} // namespace

ReportService::ReportService() : ReportService(herstellerServer(), AppSettings::instance()) {}

ReportService::ReportService(QString server, AppSettings &settings)
    : m_dio(tolvekDio(kConnectTimeout, kReceiveTimeout)), m_settings(settings)
{
    m_dio.setBaseUrl(server);
}

ReportService::~ReportService() = default;

QString ReportService::appVersion()
{
    return QStringLiteral("%1 (%2)").arg(QStringLiteral(TOLVEK_VERSION)).arg(TOLVEK_BUILD_NUMBER);
}

QString ReportService::accountKey() const
{
    // Without access data the account key is empty, and the report is sent all the same with an
    // empty "key".
    if (!m_settings.isConfigured())
        return {};
    return SupportService::keyFuerListe(m_settings.xtreamHost, m_settings.xtreamPassword.text(),
                                        m_settings.xtreamUsername.text());
}

QCoro::Task<QStringList> ReportService::empfaenger()
{
    const Json frage = {{"device", berichtText(deviceLabel())}};
    QCoro::Task<HttpAntwort> gesendet =
        m_dio.senden(supportPost(kBerichtPfad, QStringLiteral("keys"), frage, kAntwortHoechstens));
    const HttpAntwort antwort = co_await std::move(gesendet);
    // A failed request, an unreadable reply and a missing "pubs" list all end in the same empty
    // list, so `send` need not tell them apart.
    if (!antwort.ok())
        co_return QStringList();
    const Json objekt = supportObjekt(antwort.body).value_or(Json::object());
    const auto pubs = objekt.find("pubs");
    if (pubs == objekt.end() || !pubs->is_array())
        co_return QStringList();
    co_return jsonTexts(*pubs, true);
}

std::optional<QString> ReportService::serverText(const QString &code, const QString &error)
{
    // A known code wins over the server's own words: "rate limit" gives the translated text even
    // when `error` is filled. An unknown code with an empty `error` gives none, and `send` then
    // falls back to its offline text.
    const L texte = AppTexte::texte();
    if (code == QLatin1String("empty body"))
        return texte.repErrEmpty();
    if (code == QLatin1String("rate limit"))
        return texte.repErrTooMany();
    if (error.isEmpty())
        return std::nullopt;
    return error;
}

QCoro::Task<std::optional<QString>> ReportService::send(QString area, QString text, bool withLog)
{
    // Stays none when the user did not want the log sent; the "log" field is then left out of the
    // plain report.
    std::optional<QString> log;
    if (withLog) {
        QCoro::Task<std::optional<QString>> ende = CrashLog::tail();
        log = co_await std::move(ende);
    }
    QCoro::Task<QStringList> schluessel = empfaenger();
    const QStringList keys = co_await std::move(schluessel);
    QCoro::Task<std::optional<ChatBericht>> siegel = ChatCrypto::instance().versiegelnBericht(text, log, keys);
    const std::optional<ChatBericht> versiegelt = co_await std::move(siegel);

    Json bericht = Json::object();
    bericht["key"] = berichtText(accountKey());
    bericht["area"] = berichtText(area);
    // The plain body is emptied once a sealed one exists, so the readable text never travels
    // beside its sealed form in "enc".
    bericht["body"] = versiegelt ? std::string() : berichtText(text);
    bericht["appVersion"] = berichtText(appVersion());
    bericht["platform"] = berichtText(kPlattform);
    bericht["device"] = berichtText(deviceLabel());
    if (versiegelt) {
        Json enc = Json::object();
        enc["body"] = berichtText(versiegelt->body);
        if (versiegelt->log)
            enc["log"] = berichtText(*versiegelt->log);
        Json packungen = Json::object();
        // Each recipient gets an entry of its own under "keys", while the sealed body and log are
        // there once for all of them.
        for (const auto &[server, packung] : versiegelt->keys)
            packungen[berichtText(server)] = berichtText(packung);
        enc["keys"] = std::move(packungen);
        bericht["enc"] = std::move(enc);
    } else {
        // Sent all the same: a report in plain reaches the maker, one withheld reaches nobody.
        CrashLog::note(QStringLiteral("BERICHT unversiegelt (keine Schluessel vom Server)"));
        if (log)
            bericht["log"] = berichtText(*log);
    }

    // The empty action leaves out the "do" query, unlike the key request, which sends "keys" to
    // the same path.
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(supportPost(kBerichtPfad, {}, bericht, kAntwortHoechstens));
    const HttpAntwort antwort = co_await std::move(gesendet);
    // An oversized reply is handled like a successful one without a true "ok": the server answered
    // but confirmed nothing, so the user reads that sending failed, not that the device is
    // offline. `fehler` is read only when the reply is not ok.
    if (antwort.ok() || antwort.fehler->zuGross()) {
        if (antwort.ok() && supportBestaetigt(antwort.body))
            co_return std::nullopt;
        co_return AppTexte::texte().repErrSendFailed();
    }
    // An unreadable error body becomes an empty object, so the lookup of "code" and "error" works
    // without a case of its own.
    const Json fehler = supportObjekt(antwort.body).value_or(Json::object());
    const std::optional<QString> grund = serverText(jsonText(fehler, "code"), jsonText(fehler, "error"));
    co_return grund ? *grund : AppTexte::texte().repErrOffline();
}

} // namespace tolvek
