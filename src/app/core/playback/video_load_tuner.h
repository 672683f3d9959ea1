#pragma once

#include <optional>

namespace tolvek {

/// Rules that turn the player's measurements into learned picture loads: the highest load decoded
/// without dropping frames, and when a learned ceiling no longer holds.
class VideoLoadTuner
{
public:
    /// A new minimum capability (pixels per second), or none.
    static std::optional<double> mindestwert(std::optional<double> vorher, double fps, double rate, double drops);
    /// Whether the learned ceiling is to be removed because a smooth measurement reached it.
    static bool hebtObergrenzeAuf(double fps, double rate, double obergrenze, double drops);
};

} // namespace tolvek
