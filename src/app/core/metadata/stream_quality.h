#pragma once

#include <QString>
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

    /// "<height>i" when interlaced, else "<height>p"; empty below height 1.
    QString resolution() const;
    /// "<Mbit/s with one decimal> Mbit/s"; empty for no rate.
    QString rateLabel() const;
};

} // namespace tolvek
