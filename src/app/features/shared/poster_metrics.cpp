/*
 * Computes poster tile proportions and widths from the mode and page height; the shorter overloads
 * fetch these from the settings and the context widget.
 */
#include "features/shared/poster_metrics.h"

#include "core/config/app_settings.h"
#include "features/shared/media_size.h"

#include <algorithm>

namespace tolvek {

namespace {

constexpr double kZeigerBreite = 180;
constexpr double kHoehenAnteil = 0.42;
constexpr double kMin = 110;
constexpr double kMax = 200;

} // namespace

double posterAspect(bool tvMode)
{
    return tvMode ? 1 / 2.05 : 1 / 1.8;
}

double posterAspect()
{
    return posterAspect(AppSettings::instance().tvMode);
}

double posterExtent(double seitenHoehe, bool tvMode, double aspect)
{
    if (!tvMode)
        return kZeigerBreite;
    // At aspect 1/2.05, a page 720 high gives 302.4 / 2.05, about 147; one 1080 high gives about
    // 221, cut to 200.
    return std::clamp(seitenHoehe * kHoehenAnteil * aspect, kMin, kMax);
}

double posterExtent(const QWidget *context, double aspect)
{
    return posterExtent(mediaSize(context).height(), AppSettings::instance().tvMode, aspect);
}

} // namespace tolvek
