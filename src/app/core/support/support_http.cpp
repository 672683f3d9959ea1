/*
 * Reads replies in layers and builds requests the same way for each caller: `supportBestaetigt`
 * rests on `supportObjekt`, which rests on `supportJson`, so the nesting limit holds for all
 * three. `supportPost` adds a JSON body to `supportAnfrage`.
 */
#include "core/support/support_http.h"

#include "core/utils/json_nesting.h"
#include "core/utils/json_values.h"

namespace tolvek {

using Json = nlohmann::ordered_json;

std::optional<Json> supportJson(const QByteArray &body, int tiefe)
{
    const std::string_view text(body.constData(), size_t(body.size()));
    // Has to come before the parser, as it is the check that keeps deep nesting away from it.
    if (!jsonNestingWithin(text, tiefe))
        return std::nullopt;
    // The last argument turns exceptions off; broken JSON comes back as a discarded value.
    return Json::parse(text, nullptr, false);
}

std::optional<Json> supportObjekt(const QByteArray &body, int tiefe)
{
    std::optional<Json> wert = supportJson(body, tiefe);
    // A discarded value is no object, so broken JSON ends here too.
    if (!wert || !wert->is_object())
        return std::nullopt;
    return wert;
}

bool supportBestaetigt(const QByteArray &body)
{
    const std::optional<Json> objekt = supportObjekt(body);
    return objekt && jsonIsTrue(*objekt, "ok");
}

HttpRequest supportAnfrage(const QString &path, QByteArray method, const QString &action, qint64 hoechstens)
{
    HttpRequest request;
    request.path = path;
    request.method = std::move(method);
    request.maxBodyBytes = hoechstens;
    if (!action.isEmpty())
        request.query.addQueryItem(QStringLiteral("do"), action);
    return request;
}

HttpRequest supportPost(const QString &path, const QString &action, const Json &body, qint64 hoechstens)
{
    HttpRequest request = supportAnfrage(path, "POST", action, hoechstens);
    // `dump` throws on strings that are not UTF-8, so callers must fill `body` with UTF-8.
    request.body = QByteArray::fromStdString(body.dump());
    return request;
}

} // namespace tolvek
