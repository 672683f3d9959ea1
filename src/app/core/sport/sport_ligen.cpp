/*
 * Writes a league choice as one line of text, countries and leagues in their stored order.
 */
#include "core/sport/sport_ligen.h"

namespace tolvek {

QString sportLigenText(const SportLigen &ligen)
{
    QStringList laender;
    for (const auto &[land, liste] : ligen)
        laender.append(land + QStringLiteral(": [") + liste.join(QStringLiteral(", ")) + u']');
    return u'{' + laender.join(QStringLiteral(", ")) + u'}';
}

} // namespace tolvek
