#pragma once

#include "core/sport/sportart.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// One event of a sport's match calendar ("<sport>.json", array "ereignisse").
struct KalenderEreignis
{
    Sportart sportart = Sportart::fussball;
    QString wettbewerb;
    QString titel;
    /// Home and away team; none when the file names none (races, tournaments).
    std::optional<QString> heim;
    std::optional<QString> gast;
    QDateTime start;
    /// Two hours after the start when the file gives no end; an end before the start is kept as it is.
    QDateTime ende;
    /// Channel-name hints, lower case, in file order.
    QStringList sender;
    /// Country and league key of the filter catalogue.
    QString land;
    QString liga;
    /// League tier, lower is higher.
    int stufe = 9;
    /// A further country key the event belongs to.
    QString austragung;
    bool ganztags = false;

    /// Reads one array element; none for a non-object, an unknown sport or a missing start. Throws
    /// `SportTypFehler` for a value of the wrong type, which rejects the whole file.
    static std::optional<KalenderEreignis> aus(const nlohmann::ordered_json &element);

    bool operator==(const KalenderEreignis &) const = default;
};

} // namespace tolvek
