/*
 * Converts radio stations from and to JSON and composes their subtitle. `fromJson` trims the
 * texts, refuses a station without id, name or usable address, and gives missing optional fields
 * their empty values. `toJson` writes the same keys and leaves empty fields out, so that reading
 * them back gives those empty values again.
 */
#include "core/models/radio_station.h"

#include "core/utils/capped_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Only strings count as texts; anything else reads as missing.
std::optional<QString> trimmedText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    // A blank string gives an empty text, not none, so callers still have to test for emptiness.
    return QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
}

// Reads a number as a whole one and forces it into the range of qint64. A missing key or another
// type, even a string such as "128", gives 0.
qint64 wholeNumber(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    // Has to come before the signed test, which is also true for unsigned values; a value above
    // the qint64 maximum would then wrap instead of being clamped.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                         : qint64(value);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // Truncated towards zero; clamped because a cast of an out-of-range double is undefined.
        const double value = std::trunc(it->get<double>());
        if (!std::isfinite(value))
            return 0;
        // The limit lies just below 2^63, about 9.223e18, so each value that reaches the cast
        // fits.
        if (value >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (value <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(value);
    }
    return 0;
}

} // namespace

std::optional<RadioStation> RadioStation::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    RadioStation station;
    station.stationuuid = trimmedText(value, "stationuuid").value_or(QString());
    // Capped before the test for emptiness, so that the test sees the name that is kept.
    station.name = cappedName(trimmedText(value, "name").value_or(QString()));
    if (station.stationuuid.isEmpty() || station.name.isEmpty())
        return std::nullopt;

    const auto resolved = trimmedText(value, "url_resolved");
    // The resolved address wins; a missing or blank one falls back to `url`.
    const auto url = resolved && !resolved->isEmpty() ? resolved : trimmedText(value, "url");
    // The comparison is case-sensitive, and "https" passes it too.
    if (!url || !url->startsWith(QLatin1String("http")))
        return std::nullopt;
    station.url = *url;

    if (auto favicon = trimmedText(value, "favicon"); favicon && !favicon->isEmpty())
        station.favicon = std::move(favicon);
    const QString tags = trimmedText(value, "tags").value_or(QString());
    // Empty pieces are dropped: "pop, ,rock" gives "pop" and "rock".
    for (const QStringView part : QStringView(tags).split(u',')) {
        const QStringView tag = part.trimmed();
        if (!tag.isEmpty())
            station.tags.append(tag.toString());
    }
    // The list row's subtitle shows these two beside the name.
    station.country = cappedName(trimmedText(value, "country").value_or(QString()));
    station.language = trimmedText(value, "language").value_or(QString());
    station.codec = cappedName(trimmedText(value, "codec").value_or(QString()));
    station.bitrate = wholeNumber(value, "bitrate");
    station.clickcount = wholeNumber(value, "clickcount");
    station.group = trimmedText(value, "qvn_gruppe").value_or(QString());
    return station;
}

Json RadioStation::toJson() const
{
    // An ordered object keeps its keys as they are inserted, so the order of these statements is
    // the order in the output.
    Json json = Json::object();
    json["stationuuid"] = stationuuid.toStdString();
    json["name"] = name.toStdString();
    // Stored under the key that `fromJson` tries first.
    json["url_resolved"] = url.toStdString();
    if (favicon)
        json["favicon"] = favicon->toStdString();
    // Joined with the comma at which `fromJson` splits.
    if (!tags.isEmpty())
        json["tags"] = tags.join(u',').toStdString();
    if (!country.isEmpty())
        json["country"] = country.toStdString();
    if (!language.isEmpty())
        json["language"] = language.toStdString();
    if (!codec.isEmpty())
        json["codec"] = codec.toStdString();
    // Numbers are written only when positive; a missing key reads back as 0.
    if (bitrate > 0)
        json["bitrate"] = bitrate;
    if (clickcount > 0)
        json["clickcount"] = clickcount;
    if (!group.isEmpty())
        json["qvn_gruppe"] = group.toStdString();
    return json;
}

RadioStation RadioStation::inGruppe(const QString &otherGroup) const
{
    RadioStation copy = *this;
    copy.group = otherGroup;
    return copy;
}

QString RadioStation::untertitel() const
{
    // Unknown parts leave no separator behind: 128, "mp3" and "Norway" give "128 kbit/s  ·  MP3  ·
    // Norway", and without a codec only the other two are joined.
    QStringList parts;
    if (bitrate > 0)
        parts.append(QString::number(bitrate) + QLatin1String(" kbit/s"));
    if (!codec.isEmpty())
        parts.append(codec.toUpper());
    if (!country.isEmpty())
        parts.append(country);
    return parts.join(QStringLiteral("  \u00B7  "));
}

} // namespace tolvek
