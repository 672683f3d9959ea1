/*
 * Converts the access kind to its stored text and back, with "xtream" as the fallback in both
 * directions.
 */
#include "core/xtream/source_kind.h"

namespace tolvek {

QString sourceKindName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::m3u:
        return QStringLiteral("m3u");
    case SourceKind::stalker:
        return QStringLiteral("stalker");
    case SourceKind::ard:
        return QStringLiteral("ard");
    // Leaves the switch for the shared return, which also covers a value outside the enum.
    case SourceKind::xtream:
        break;
    }
    return QStringLiteral("xtream");
}

SourceKind sourceKindFrom(const QString &stored)
{
    if (stored == QLatin1String("m3u"))
        return SourceKind::m3u;
    if (stored == QLatin1String("stalker"))
        return SourceKind::stalker;
    if (stored == QLatin1String("ard"))
        return SourceKind::ard;
    // The comparisons are case-sensitive, so "M3U" ends here too.
    return SourceKind::xtream;
}

} // namespace tolvek
