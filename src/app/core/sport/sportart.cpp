/*
 * Maps each sport to its key text and back. The way back searches with `sportartName`, so the
 * texts stand in one place only; a new sport needs its case here and its entry in
 * `kAlleSportarten`.
 */
#include "core/sport/sportart.h"

namespace tolvek {

QString sportartName(Sportart sport)
{
    switch (sport) {
    case Sportart::fussball:
        return QStringLiteral("fussball");
    case Sportart::handball:
        return QStringLiteral("handball");
    case Sportart::darts:
        return QStringLiteral("darts");
    case Sportart::basketball:
        return QStringLiteral("basketball");
    case Sportart::formel1:
        return QStringLiteral("formel1");
    case Sportart::eishockey:
        return QStringLiteral("eishockey");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<Sportart> sportartAusName(const QString &name)
{
    for (Sportart sport : kAlleSportarten)
        if (sportartName(sport) == name)
            return sport;
    return std::nullopt;
}

} // namespace tolvek
