#include "features/settings/video_scale_screen.h"

#include "l10n/app_localizations.h"

namespace tolvek {

QString VideoScaleScreen::label(const L &texte, double scale)
{
    if (scale == 0.0)
        return texte.setVideoScaleAuto();
    if (scale == 1.0)
        return texte.setVideoScaleFull();
    if (scale == 0.75)
        return QStringLiteral("75 %");
    return QStringLiteral("50 %");
}

} // namespace tolvek
