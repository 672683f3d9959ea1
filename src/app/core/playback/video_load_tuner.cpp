/*
 * Judges whether one measurement ran smoothly enough to raise a learned minimum or lift a learned
 * ceiling.
 */
#include "core/playback/video_load_tuner.h"

namespace tolvek {

std::optional<double> VideoLoadTuner::mindestwert(std::optional<double> vorher, double fps, double rate, double drops)
{
    // At 50 frames per second, fewer than 0.5 drops count as smooth.
    if (rate > 0 && fps > 0 && drops < fps * 0.01 && (!vorher || rate > *vorher))
        return rate;
    return std::nullopt;
}

bool VideoLoadTuner::hebtObergrenzeAuf(double fps, double rate, double obergrenze, double drops)
{
    return obergrenze > 0 && drops < fps * 0.01 && rate >= obergrenze;
}

} // namespace tolvek
