#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// One entry of the DAZN event channels' programme ("dazn.json", array "sendungen").
struct DaznSendung
{
    /// Trimmed, never empty.
    QString titel;
    QDateTime start;
    QDateTime ende;
    QString sport;
    QString wettbewerb;

    /// Reads one array element; none for a non-object, a missing start or end, or an empty title. Throws
    /// `SportTypFehler` for a value of the wrong type, which rejects the whole file.
    static std::optional<DaznSendung> aus(const nlohmann::ordered_json &element);

    bool operator==(const DaznSendung &) const = default;
};

} // namespace tolvek
