/*
 * Works out the size a picture is rendered in, reduced only for live TV with reliable decoding.
 */
#include "player/bild_skala.h"

#include <algorithm>
#include <cmath>

namespace tolvek {

QSize renderGroesse(QSize voll, bool live, bool reliableDecode, double videoScale)
{
    // The negated comparison also sends NaN to full size.
    if (!live || !reliableDecode || !(videoScale > 0.0) || videoScale >= 1.0)
        return voll;
    // 1920x1080 at 0.5 gives 960x540; the lower bound keeps tiny views from rounding to 0.
    return {std::max(1, int(std::lround(voll.width() * videoScale))),
            std::max(1, int(std::lround(voll.height() * videoScale)))};
}

} // namespace tolvek
