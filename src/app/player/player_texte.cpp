/*
 * Supplies the English default texts and holds the one program-wide pointer through which another
 * implementation replaces them.
 */
#include "player/player_texte.h"

namespace tolvek {

namespace {
const PlayerTexte *g_aktuell = nullptr;
} // namespace

QString PlayerTexte::playerHevcOhneGpu() const
{
    return QStringLiteral("HEVC video on Windows needs a decoder in the graphics chip. This PC has none, and the app "
                          "does not decode HEVC in software. Choose a version in H.264.");
}

QString PlayerTexte::trackOriginal() const
{
    return QStringLiteral("Original");
}

const PlayerTexte &PlayerTexte::aktuell()
{
    // Built on the first call and kept until the program ends, so a reference to the default stays
    // valid.
    static const PlayerTexte standard;
    return g_aktuell ? *g_aktuell : standard;
}

void PlayerTexte::setAktuell(const PlayerTexte *texte)
{
    g_aktuell = texte;
}

} // namespace tolvek
