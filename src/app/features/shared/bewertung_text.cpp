/*
 * Formats a rating; `QString::number` ignores the locale, so the point is always there to replace.
 */
#include "features/shared/bewertung_text.h"

namespace tolvek {

QString bewertungText(double bewertung)
{
    return QString::number(bewertung, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace tolvek
