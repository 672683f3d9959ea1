#pragma once

#include <nlohmann/json_fwd.hpp>

namespace tolvek {

/// The picture border for televisions that cut off the picture's edges: margins in percent of the screen,
/// multiples of 0.5 from 0 to 10.
struct BildRand
{
    double waagerecht = 0.0;
    double senkrecht = 0.0;

    /// The border from the two stored values; anything but a number counts as 0.
    static BildRand aus(const nlohmann::ordered_json &waagerecht, const nlohmann::ordered_json &senkrecht);
    /// Rounded to the nearest multiple of 0.5 (halves away from zero) and limited to 0..10; NaN gives 0.
    static double raster(double value);

    bool operator==(const BildRand &other) const = default;
};

} // namespace tolvek
