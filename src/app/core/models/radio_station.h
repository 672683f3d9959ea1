#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// One station of the public radio directory, kept under the directory's own field names, plus its group
/// in the user's own station list.
struct RadioStation
{
    /// Empty for none.
    QString group{};
    /// Never empty.
    QString stationuuid{};
    /// Never empty.
    QString name{};
    /// Always begins with "http".
    QString url{};
    std::optional<QString> favicon{};
    /// Each trimmed and non-empty.
    QStringList tags{};
    QString country{};
    QString language{};
    QString codec{};
    /// kbit/s; 0 when unknown.
    qint64 bitrate = 0;
    qint64 clickcount = 0;

    /// Reads a directory element or an entry of the own station file; none when the value is not an object
    /// or lacks the id, the name or an HTTP(S) address.
    static std::optional<RadioStation> fromJson(const nlohmann::ordered_json &value);
    /// Writes the fields that are set, in a fixed key order; `fromJson` reads it back to the same station.
    nlohmann::ordered_json toJson() const;

    RadioStation inGruppe(const QString &otherGroup) const;
    /// The list subtitle: bit rate, codec and country, as far as known.
    QString untertitel() const;
};

} // namespace tolvek
