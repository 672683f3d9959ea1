/*
 * Converts the result of a station check to JSON and back. Reading is lenient: a missing field or
 * one of the wrong kind leaves its member empty, and the other fields are still read. A missing
 * check time is written as null, which reads back as none.
 */
#include "core/radio/radio_befund.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// A number truncated to an integer, null and anything else as 0; clamped because a cast of an out-of-range double is
// undefined.
qint64 ganzeZahl(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::uint64_t(INT64_MAX)));
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // Has to come before the clamp, which would pass NaN on to the cast. Infinity becomes 0
        // here as well, not the bound.
        if (!std::isfinite(number))
            return 0;
        // Both bounds lie just inside the 64-bit range, which ends near 9.223e18: 1e19 becomes
        // 9200000000000000000.
        return qint64(std::clamp(number, -9.2e18, 9.2e18));
    }
    return 0;
}

QMap<QString, qint64> zahlenAus(const Json &object, const char *key)
{
    QMap<QString, qint64> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return out;
    for (const auto &[name, value] : it->items())
        out.insert(QString::fromStdString(name), ganzeZahl(value));
    return out;
}

Json zahlenJson(const QMap<QString, qint64> &numbers)
{
    Json object = Json::object();
    // A QMap is walked in key order, so equal maps give the same order of fields.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        object[it.key().toStdString()] = it.value();
    return object;
}

} // namespace

Json RadioBefund::toJson() const
{
    Json json = Json::object();
    json["geprueftAm"] = geprueftAm ? Json(geprueftAm->toMSecsSinceEpoch()) : Json(nullptr);
    Json ids = Json::array();
    for (const QString &id : tot)
        ids.push_back(id.toStdString());
    json["tot"] = std::move(ids);
    json["dazu"] = zahlenJson(dazu);
    json["weg"] = zahlenJson(weg);
    return json;
}

RadioBefund RadioBefund::fromJson(const Json &value)
{
    RadioBefund befund;
    if (!value.is_object())
        return befund;
    if (const auto at = value.find("geprueftAm"); at != value.end() && at->is_number())
        befund.geprueftAm = QDateTime::fromMSecsSinceEpoch(ganzeZahl(*at));
    // An id that is no string is kept as its JSON text, so the number 42 becomes "42"; no entry is
    // dropped.
    if (const auto ids = value.find("tot"); ids != value.end() && ids->is_array())
        for (const Json &id : *ids)
            befund.tot.append(QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump()));
    befund.dazu = zahlenAus(value, "dazu");
    befund.weg = zahlenAus(value, "weg");
    return befund;
}

} // namespace tolvek
