#pragma once

#include <QtGlobal>
#include <optional>

namespace tolvek {

/// One measured quality of a stream.
struct StreamQuality
{
    int width = 0;
    int height = 0;
    int kbps = 0;
    /// None when the engine could not tell.
    std::optional<bool> interlaced;
    /// When it was measured, in milliseconds since the epoch.
    qint64 atMs = 0;

    bool operator==(const StreamQuality &) const = default;
};

} // namespace tolvek
