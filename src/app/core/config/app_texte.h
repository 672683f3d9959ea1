#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace tolvek {

// The message catalogue for code without a screen (notifications, reports, track labels). Keeps one table
// for the language in force and may be read from any thread.
class AppTexte
{
public:
    AppTexte() = delete;

    // The table of the language in force; made anew only when that language has changed.
    static L texte();
    // The normalised code of the language in force.
    static QString sprache();
    // Forgets the kept table.
    static void vergiss();
};

// Makes every change of the language choice forget AppTexte's table. Called once at start-up.
void beobachteSprachwechsel();

} // namespace tolvek
