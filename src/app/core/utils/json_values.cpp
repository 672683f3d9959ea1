/*
 * Moves values between nlohmann JSON and Qt types. The readers test a value's type before taking
 * it, because nlohmann throws on a mismatch, and answer with an empty result, nothing or false
 * instead.
 */
#include "core/utils/json_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvek {

QStringList jsonTexts(const nlohmann::ordered_json &list, bool skipEmpty)
{
    QStringList out;
    if (!list.is_array())
        return out;
    for (const auto &element : list) {
        if (!element.is_string())
            continue;
        const std::string &text = element.get_ref<const std::string &>();
        if (!(skipEmpty && text.empty()))
            out.append(QString::fromStdString(text));
    }
    return out;
}

nlohmann::ordered_json jsonTextList(const QStringList &texts)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

std::optional<qint64> jsonInteger(const nlohmann::ordered_json &value)
{
    // Must come before the signed case: is_number_integer is true for unsigned numbers too, and
    // 2^63 would turn negative there.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

std::optional<qint64> jsonTruncated(const nlohmann::ordered_json &value)
{
    // Tried first so that large integers keep all their digits, which a double could not hold.
    if (const std::optional<qint64> whole = jsonInteger(value))
        return whole;
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // Converting a double outside the range of qint64 is undefined, so the value is clamped just
    // inside it: -2.7 gives -2 and 1e300 gives 9000000000000000000.
    return qint64(std::clamp(std::trunc(number), -9.0e18, 9.0e18));
}

QString jsonText(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

bool jsonIsTrue(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace tolvek
