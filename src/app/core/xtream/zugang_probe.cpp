#include "core/xtream/zugang_probe.h"

#include "core/net/http_client.h"
#include "core/net/query_values.h"
#include "core/utils/lenient_text.h"
#include "core/utils/server_url.h"
#include "core/xtream/xtream_config.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

ZugangBefund befundAus(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return ZugangBefund::nichtErreichbar;
    const nlohmann::json reply = parsedLeniently<nlohmann::json>(body);
    if (reply.is_discarded() || !reply.is_object())
        return ZugangBefund::nichtErreichbar;
    const auto info = reply.find("user_info");
    if (info == reply.end() || !info->is_object())
        return ZugangBefund::abgelehnt;
    const auto auth = info->find("auth");
    if (auth == info->end())
        return ZugangBefund::abgelehnt;
    const bool accepted =
        (auth->is_number() && auth->get<double>() == 1.0) || (auth->is_string() && auth->get<std::string>() == "1");
    return accepted ? ZugangBefund::gut : ZugangBefund::abgelehnt;
}

} // namespace

QCoro::Task<ZugangBefund> ZugangProbe::pruefe(QString server, QString password, QString user)
{
    const std::optional<QString> base = normalizeServerUrl(server);
    if (!base)
        co_return ZugangBefund::adresseUnlesbar;
    HttpClient client(HttpClient::Optionen{.baseUrl = *base,
                                           .connectTimeoutMs = 10'000,
                                           .receiveTimeoutMs = 10'000,
                                           .headers = {{"User-Agent", "Tolvek/" TOLVEK_VERSION}},
                                           .deadlineMs = kAnbieterFristMs});
    HttpRequest request;
    request.path = QStringLiteral("/player_api.php");
    // Fully encoded: a "+" or "&" in a password must reach the server as typed.
    addQueryValue(request.query, QStringLiteral("username"), user);
    addQueryValue(request.query, QStringLiteral("password"), password);
    // The address is typed by the user: whatever answers there must not fill the memory. An account answer is
    // a few hundred bytes.
    request.maxBodyBytes = kMaxAnswerBytes;
    const HttpAntwort antwort = co_await client.senden(std::move(request));
    // Every status is an answer: a refusing server often says so with 401 and a JSON body.
    if (!antwort.ok() && antwort.fehler->art != HttpFehlerArt::status)
        co_return ZugangBefund::nichtErreichbar;
    co_return befundAus(antwort.body);
}

} // namespace tolvek
