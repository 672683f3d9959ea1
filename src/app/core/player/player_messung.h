#pragma once

#include <QString>
#include <optional>

namespace tolvek {

/// One measurement of playback quality, made by each learning step of the engine player.
struct PlayerMessung
{
    int width = 0;
    int height = 0;
    double fps = 0;               ///< the container's frame rate
    double dropsPerSecond = 0;    ///< frames dropped per second since the previous measurement
    std::optional<QString> hwdec; ///< the hardware decoder in use, "no" for software decoding

    bool operator==(const PlayerMessung &) const = default;
};

/// What `PlayerController::videoInfo` answers.
struct VideoInfo
{
    int width = 0;
    int height = 0;
    int kbps = 0; ///< video bit rate in kilobits per second, rounded

    bool operator==(const VideoInfo &) const = default;
};

} // namespace tolvek
