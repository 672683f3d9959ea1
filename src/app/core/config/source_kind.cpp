/*
 * Maps the kind of provider access to its stored text and back, with "xtream" as the fallback in
 * both directions.
 */
#include "core/config/source_kind.h"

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
    case SourceKind::xtream:
        // Leaves the switch for the final return, which also gives a value outside the enumerators
        // a name.
        break;
    }
    return QStringLiteral("xtream");
}

SourceKind sourceKindFrom(const QString &stored)
{
    if (stored == QStringLiteral("m3u"))
        return SourceKind::m3u;
    if (stored == QStringLiteral("stalker"))
        return SourceKind::stalker;
    if (stored == QStringLiteral("ard"))
        return SourceKind::ard;
    return SourceKind::xtream;
}

} // namespace tolvek
