#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tolvek {

/// The sports of the sport area, in index order. The value name is the sport's key in the server's files, in the
/// calendar file names and in a profile's sport choice.
enum class Sportart { fussball, handball, darts, basketball, formel1, eishockey };

/// Every sport in index order.
inline constexpr std::array<Sportart, 6> kAlleSportarten{Sportart::fussball,   Sportart::handball, Sportart::darts,
                                                         Sportart::basketball, Sportart::formel1,  Sportart::eishockey};

/// The value name ("fussball", …).
QString sportartName(Sportart sport);
/// The sport whose value name is exactly `name`; none for any other text.
std::optional<Sportart> sportartAusName(const QString &name);

} // namespace tolvek
