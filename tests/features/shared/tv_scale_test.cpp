#include "features/shared/tv_scale.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// The scale at which a television's screen is 540 logical pixels high.
TEST(TvScale, MakesEveryScreen540LogicalPixelsHigh)
{
    const struct
    {
        int pixelHeight;
        double factor;
    } faelle[] = {{1080, 2.0}, {720, 4.0 / 3.0}, {2160, 4.0}, {540, 1.0}, {0, 1.0}, {-1, 1.0}};
    for (const auto &f : faelle)
        EXPECT_DOUBLE_EQ(TvScale::factorFor(f.pixelHeight), f.factor) << f.pixelHeight;
}

} // namespace
