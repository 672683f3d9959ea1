/*
 * Looks up the accent anew on each call, and derives colours and fonts on copies, so the caller's
 * own values stay unchanged.
 */
#include "features/start/start_stil.h"

#include "core/profiles/profile_manager.h"

namespace tolvek {

AppAccent startAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

QColor startMitAlpha(QColor farbe, qreal alpha)
{
    farbe.setAlphaF(float(alpha));
    return farbe;
}

QFont startSchrift(const QFont &basis, int pixel, QFont::Weight gewicht)
{
    QFont f(basis);
    f.setPixelSize(pixel);
    f.setWeight(gewicht);
    return f;
}

} // namespace tolvek
