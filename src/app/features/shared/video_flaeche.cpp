/*
 * Clamps 405 between two shares of the page height: 600 gives 348, 800 gives 405, 1200 gives 504.
 */
#include "features/shared/video_flaeche.h"

#include "features/shared/media_size.h"

#include <algorithm>

namespace tolvek {

double videoFlaechenHoehe(double seitenHoehe)
{
    return std::clamp(405.0, 0.42 * seitenHoehe, 0.58 * seitenHoehe);
}

double videoFlaechenHoehe(const QWidget *context)
{
    return videoFlaechenHoehe(mediaSize(context).height());
}

} // namespace tolvek
