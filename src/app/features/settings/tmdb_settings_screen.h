#pragma once

#include "features/settings/settings_page.h"
#include "l10n/app_localizations.h"

namespace tolvek {

/// The page on which the film-metadata key is entered or removed. Plain default until that page exists: an empty
/// settings page that Back leaves; whoever pushes it reads `AppSettings::tmdbKeyConfigured` again afterwards.
class TmdbSettingsScreen : public SettingsPage
{
public:
    explicit TmdbSettingsScreen(QWidget *parent = nullptr) : SettingsPage(QStringLiteral("tmdb-settings"), parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setTitle(L::of(this).setbKidsTmdbKnopf());
        focusWithFirstFrame(this);
    }
};

} // namespace tolvek
