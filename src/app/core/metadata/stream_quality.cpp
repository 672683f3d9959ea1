/*
 * Formats a measured stream quality for display and converts it to and from its stored JSON form.
 * `summary` builds on the two label methods, and their empty results mark a part as unknown.
 */
#include "core/metadata/stream_quality.h"

#include "core/utils/json_values.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

// Numbers beyond the range of int are clamped, not wrapped: 3000000000 becomes 2147483647.
int qualityNumber(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    const qint64 value = jsonTruncated(*found).value_or(0);
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

QString StreamQuality::resolution() const
{
    if (height < 1)
        return {};
    // Unknown interlacing reads as progressive: 1080 gives "1080p", and "1080i" only when the flag
    // is true.
    return QString::number(height) + (interlaced.value_or(false) ? u'i' : u'p');
}

QString StreamQuality::rateLabel() const
{
    if (kbps <= 0)
        return {};
    // Divided as a floating-point number to keep the decimal: 5300 gives "5.3 Mbit/s".
    return QString::number(kbps / 1000.0, 'f', 1) + QStringLiteral(" Mbit/s");
}

QString StreamQuality::summary() const
{
    QStringList parts{resolution(), rateLabel()};
    // Removed before joining, so that a lone part has no separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

nlohmann::ordered_json StreamQuality::toJson() const
{
    nlohmann::ordered_json out = {{"w", width}, {"h", height}, {"kbps", kbps}};
    if (interlaced)
        out["int"] = *interlaced;
    out["at"] = atMs;
    return out;
}

std::optional<StreamQuality> StreamQuality::fromJson(const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        return std::nullopt;
    StreamQuality quality;
    quality.height = qualityNumber(value, "h");
    if (quality.height <= 0)
        return std::nullopt;
    if (const auto found = value.find("int"); found != value.end()) {
        // A wrong type here rejects the whole measurement, whereas a bad number merely reads as 0.
        if (!found->is_boolean())
            return std::nullopt;
        quality.interlaced = found->get<bool>();
    }
    quality.width = qualityNumber(value, "w");
    quality.kbps = qualityNumber(value, "kbps");
    const auto at = value.find("at");
    quality.atMs = at == value.end() ? 0 : jsonTruncated(*at).value_or(0);
    return quality;
}

} // namespace tolvek
