#pragma once

#include <QMarginsF>
#include <QSizeF>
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

    /// Steps of 0.5: a taller picture has a smaller top and bottom margin, a wider one a smaller side margin.
    BildRand hoeher() const;
    BildRand niedriger() const;
    BildRand breiter() const;
    BildRand schmaler() const;

    /// The margins in pixels on a screen of that size: left and right from the width, top and bottom from the height.
    QMarginsF abstaendeFuer(const QSizeF &size) const;

    bool operator==(const BildRand &other) const = default;
};

} // namespace tolvek
