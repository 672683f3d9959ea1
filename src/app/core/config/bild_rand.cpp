/*
 * Turns stored or computed percentages into a picture border and the border into pixel margins.
 * Every step method sends its changed side through the same rounding and limiting as loading does,
 * so stepping at either limit changes nothing.
 */
#include "core/config/bild_rand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr double kSchritt = 0.5;

} // namespace

BildRand BildRand::aus(const nlohmann::ordered_json &waagerecht, const nlohmann::ordered_json &senkrecht)
{
    const auto number = [](const nlohmann::ordered_json &v) { return v.is_number() ? v.get<double>() : 0.0; };
    return BildRand{raster(number(waagerecht)), raster(number(senkrecht))};
}

double BildRand::raster(double value)
{
    // Dividing by the step makes it the unit of rounding: 0.3 becomes 0.6 steps, rounds to 1 and
    // gives 0.5.
    const double gerastert = std::round(value / kSchritt) * kSchritt;
    // Also keeps -0 (from small negative values) out of the settings file.
    if (std::isnan(gerastert) || gerastert <= 0.0)
        return 0.0;
    return std::min(gerastert, 10.0);
}

BildRand BildRand::hoeher() const
{
    return BildRand{waagerecht, raster(senkrecht - kSchritt)};
}

BildRand BildRand::niedriger() const
{
    return BildRand{waagerecht, raster(senkrecht + kSchritt)};
}

BildRand BildRand::breiter() const
{
    return BildRand{raster(waagerecht - kSchritt), senkrecht};
}

BildRand BildRand::schmaler() const
{
    return BildRand{raster(waagerecht + kSchritt), senkrecht};
}

QMarginsF BildRand::abstaendeFuer(const QSizeF &size) const
{
    // On a screen 1920 pixels wide, 2.5 percent gives 48 pixels on the left and 48 on the right.
    const double x = size.width() * waagerecht / 100, y = size.height() * senkrecht / 100;
    return QMarginsF(x, y, x, y);
}

} // namespace tolvek
