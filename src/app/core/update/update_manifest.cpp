/*
 * Parses the update manifest into one record per section without judging whether a record is
 * usable. A missing or mistyped field falls back to a neutral value, so it costs neither its
 * section nor the others.
 */
#include "core/update/update_manifest.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Far inside 64 bits, so that sums and products of the rollout arithmetic cannot overflow.
constexpr double kGrenze = 1e15;

qint64 zahl(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    // The limit is tested on the double, as casting one beyond the range of qint64 is undefined.
    // 7.9 gives 7, while 1e15 already gives 0.
    const double n = std::trunc(it->get<double>());
    return std::abs(n) < kGrenze ? qint64(n) : 0;
}

QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

std::optional<QHash<QString, ManifestAbschnitt>> leseManifest(const QByteArray &body)
{
    // This form of parse throws on malformed text; none is left for valid JSON of another kind.
    const Json manifest = Json::parse(body.begin(), body.end());
    if (!manifest.is_object())
        return std::nullopt;
    QHash<QString, ManifestAbschnitt> abschnitte;
    for (const auto &[name, section] : manifest.items()) {
        if (!section.is_object())
            continue;
        const auto mandatory = section.find("mandatory");
        abschnitte.insert(
            QString::fromStdString(name),
            ManifestAbschnitt{zahl(section, "versionCode"), text(section, "version"), text(section, "url"),
                              text(section, "sha256"), text(section, "changelog"),
                              mandatory != section.end() && mandatory->is_boolean() && mandatory->get<bool>(),
                              zahl(section, "rolloutStart"), zahl(section, "rolloutHours")});
    }
    return abschnitte;
}

} // namespace tolvek
