/*
 * Converts the start page's look to and from its stored text; both looks survive the round trip.
 */
#include "core/config/optik.h"

namespace tolvek {

Optik optikAus(const QString &stored)
{
    return stored == QLatin1String("kacheln") ? Optik::kacheln : Optik::klassisch;
}

QString optikName(Optik optik)
{
    return optik == Optik::kacheln ? QStringLiteral("kacheln") : QStringLiteral("klassisch");
}

} // namespace tolvek
