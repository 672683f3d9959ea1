/*
 * Chooses what one attempt to enter an area may aim at, widening the list as the tries run out.
 */
#include "features/home/betreten_ziele.h"

namespace tolvek {

QList<Ziel> zieleBeimBetreten(bool weitere, const QString &schluessel, int uebrig)
{
    if (!weitere)
        return {Ziel::kategorien, Ziel::inhalt, Ziel::symbolleiste, Ziel::richtungssuche};
    static const QStringList kMitSpalte{QStringLiteral("live"), QStringLiteral("vod"), QStringLiteral("series"),
                                        QStringLiteral("radio")};
    if (kMitSpalte.contains(schluessel))
        return {Ziel::kategorien};
    // Tries 16 to 13 leave the toolbar out; from 12 on it joins.
    if (uebrig > 12)
        return {Ziel::kategorien, Ziel::inhalt};
    return {Ziel::kategorien, Ziel::inhalt, Ziel::symbolleiste};
}

} // namespace tolvek
