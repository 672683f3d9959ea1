/*
 * Turns a margin into text, treating one equal to a default-built `BildRand` as no margin at all.
 */
#include "features/settings/bild_rand_beschreibung.h"

#include "core/config/bild_rand.h"
#include "l10n/app_localizations.h"

namespace tolvek {

QString bildRandBeschreibung(const L &texte, const BildRand &rand)
{
    if (rand == BildRand{})
        return texte.bildRandKeiner();
    return texte.bildRandWerte(rand.waagerecht, rand.senkrecht);
}

} // namespace tolvek
