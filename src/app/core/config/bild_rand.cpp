#include "core/config/bild_rand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvek {

BildRand BildRand::aus(const nlohmann::ordered_json &waagerecht, const nlohmann::ordered_json &senkrecht)
{
    const auto number = [](const nlohmann::ordered_json &v) { return v.is_number() ? v.get<double>() : 0.0; };
    return BildRand{raster(number(waagerecht)), raster(number(senkrecht))};
}

double BildRand::raster(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(std::round(value * 2.0) / 2.0, 0.0, 10.0);
}

} // namespace tolvek
