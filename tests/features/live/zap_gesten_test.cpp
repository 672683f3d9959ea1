/*
 * Checks how ZapGesten turns wheel events and swipe speeds into a zap direction, 1 or -1, or into
 * nothing. rad() judges an event by the earlier ones on the same object, so each row gets its own;
 * wisch() needs the speed alone.
 */
#include "features/live/zap_gesten.h"

#include <QList>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Wheel events every 50 ms: the first of a gesture zaps, then at most every 600 ms once the gesture is 700 ms old;
// a pause longer than 300 ms starts a new gesture.
TEST(ZapGesten, TheWheelZapsAtOnceThenAtMostEvery600MsAfterItsFirst700Ms)
{
    // In the first row 250 and 500 fall in the gesture's first 700 ms and 750 zaps; the 350 ms up
    // to 1100 exceed 300, so a new gesture zaps at once though the last zap is less than 600 ms
    // old. In the last row 1000 and 1250 come 250 and 500 ms after the zap at 750, and 1500 comes
    // 750 ms after it.
    const struct
    {
        const char *fall;
        QList<std::pair<qint64, int>> ereignisse;
        QList<std::pair<qint64, int>> zaps;
    } faelle[] = {
        {"down, then a pause, then up",
         {{0, -120}, {250, -120}, {500, -120}, {750, -120}, {1'100, 120}},
         {{0, 1}, {750, 1}, {1'100, -1}}},
        {"no vertical movement", {{0, 0}, {400, 0}}, {}},
        {"exactly 300 ms keeps the gesture", {{0, -120}, {300, -120}, {600, -120}}, {{0, 1}}},
        {"a long gesture: a zap needs 600 ms since the last",
         {{0, -120}, {250, -120}, {500, -120}, {750, -120}, {1'000, -120}, {1'250, -120}, {1'500, -120}},
         {{0, 1}, {750, 1}, {1'500, 1}}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        ZapGesten gesten;
        QList<std::pair<qint64, int>> zaps;
        for (const auto &[ms, winkel] : f.ereignisse)
            if (const std::optional<int> richtung = gesten.rad(winkel, ms))
                zaps.append({ms, *richtung});
        EXPECT_EQ(zaps, f.zaps);
    }
}

TEST(ZapGesten, OnlySwipesOfAtLeast100PixelsPerSecondZapLeftwardsForwards)
{
    const std::pair<double, std::optional<int>> faelle[] = {
        {-100, 1}, {-450, 1}, {100, -1}, {99.9, std::nullopt}, {-99.9, std::nullopt}, {0, std::nullopt}};
    for (const auto &[geschwindigkeit, richtung] : faelle)
        EXPECT_EQ(ZapGesten::wisch(geschwindigkeit), richtung) << geschwindigkeit;
}

} // namespace
