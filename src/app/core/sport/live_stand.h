#pragma once

#include "core/sport/sportart.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// The score of one match ("live.json", array "spiele").
struct LiveStand
{
    /// None when the file names no sport of the program.
    std::optional<Sportart> sportart;
    QString liga;
    /// Never empty.
    QString heim;
    QString gast;
    int heimTore = 0;
    int gastTore = 0;
    /// The match state as the server writes it; "NS" means not started.
    QString stand;

    /// The match is under way (or over): it has a state and that state is not "not started".
    bool laeuft() const { return !stand.isEmpty() && stand != QLatin1String("NS"); }

    /// Reads one array element; none for a non-object or a missing or empty team. Throws `SportTypFehler` for a
    /// value of the wrong type, which rejects the whole file.
    static std::optional<LiveStand> aus(const nlohmann::ordered_json &element);

    bool operator==(const LiveStand &) const = default;
};

} // namespace tolvek
