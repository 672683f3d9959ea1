#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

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
    /// The resolution and the rate, the empty ones left out, joined by " · ".
    QString summary() const;

    /// The stored form: "w", "h", "kbps", "int" (only when known) and "at".
    nlohmann::ordered_json toJson() const;
    /// A measurement only from an object whose "h" is above 0; missing or non-numeric numbers read as 0, and "int"
    /// must be a boolean or missing.
    static std::optional<StreamQuality> fromJson(const nlohmann::ordered_json &value);
};

} // namespace tolvek
