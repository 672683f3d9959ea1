/*
 * Feeds StallUrteil with hand-written times and checks the verdict returned for each stall and the
 * times at which a step up is allowed. Time comes in as a millisecond argument, so no clock or
 * timer runs. A verdict rests on the calls made before it on the same object, so the events go in
 * by rising time.
 */
#include "features/live/stall_urteil.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

constexpr qint64 kS = 1'000;

TEST(StallUrteil, ThreeStallsWithin45sStepDownOnceTheGrowingBufferHadItsMinute)
{
    using F = StallUrteil::Folge;
    struct Fall
    {
        const char *fall;
        bool pufferWaechst;
        QList<qint64> stallsS; // seconds after the tune
        std::optional<qint64> runterBeiS;
    };
    // In the second row the series starts at 20 s and is a minute old at 80 s, so 85 is the first
    // stall to step down, with 50 and 60 inside its 45 s. In the last row 20 to 66 makes 46 s, one
    // too many.
    const Fall faelle[] = {
        {"the series is younger than a minute each time", true, {20, 30, 40, 50, 60, 70}, std::nullopt},
        {"the series began at 20 s", true, {20, 30, 40, 50, 60, 85}, 85},
        {"the first 12 s do not count", true, {5, 11, 20, 30}, std::nullopt},
        {"a fixed buffer has no chance", false, {20, 30, 40}, 40},
        {"more than 45 s apart", false, {20, 30, 66}, std::nullopt},
    };
    for (const Fall &f : faelle) {
        StallUrteil urteil(0);
        std::optional<qint64> runter;
        for (const qint64 t : f.stallsS) {
            const F folge = urteil.stall(t * kS, f.pufferWaechst);
            EXPECT_NE(folge, F::runterNachUpgrade) << f.fall;
            if (folge == F::runter && !runter)
                runter = t;
        }
        EXPECT_EQ(runter, f.runterBeiS) << f.fall;
    }
}

TEST(StallUrteil, AStepUpWaitsFourCalmMinutesAndAStallSoonAfterItBlocksTheNextForTenMinutes)
{
    StallUrteil urteil(0);
    EXPECT_FALSE(urteil.upgradeErlaubt(239 * kS));
    EXPECT_TRUE(urteil.upgradeErlaubt(240 * kS));
    urteil.upgradeGemacht(240 * kS);
    urteil.varianteGeoeffnet(240 * kS);
    EXPECT_FALSE(urteil.upgradeErlaubt(479 * kS)) << "a variant switch restarts the four minutes";

    // This stall also starts the ten minutes: 329 + 600 = 929, the first second at which a step up
    // is allowed again.
    EXPECT_EQ(urteil.stall(329 * kS, true), StallUrteil::Folge::runterNachUpgrade) << "89 s after the step up";
    EXPECT_FALSE(urteil.upgradeErlaubt(928 * kS));
    EXPECT_TRUE(urteil.upgradeErlaubt(929 * kS));
    EXPECT_EQ(urteil.stall(929 * kS, false), StallUrteil::Folge::nichts) << "the blame goes to one step up only";
    EXPECT_FALSE(urteil.upgradeErlaubt(1'168 * kS)) << "a stall restarts the four minutes";

    urteil.upgradeGemacht(1'200 * kS);
    urteil.getunt(1'210 * kS);
    EXPECT_EQ(urteil.stall(1'230 * kS, false), StallUrteil::Folge::nichts) << "a tune forgets the step up";
}

} // namespace
