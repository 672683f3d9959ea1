#pragma once

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// The result of the last check of the own radio stations: when it ran and which stations did not answer.
struct RadioBefund
{
    /// When the last check finished; none before the first.
    std::optional<QDateTime> geprueftAm;
    /// The ids of the stations that did not answer, in the order they were contacted.
    QStringList tot;
    /// Kept as read; a check writes them empty.
    QMap<QString, qint64> dazu;
    QMap<QString, qint64> weg;

    /// The object under "befund" in "radio.json".
    nlohmann::ordered_json toJson() const;
    /// The empty value for anything but an object.
    static RadioBefund fromJson(const nlohmann::ordered_json &value);

    bool operator==(const RadioBefund &other) const = default;
};

} // namespace tolvek
