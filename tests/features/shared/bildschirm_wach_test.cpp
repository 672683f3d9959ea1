/*
 * Checks that screens share one count of requests to keep the display awake, and that each
 * BildschirmWach adds at most one to it and takes it back when destroyed.
 */
#include "features/shared/bildschirm_wach.h"
#include "player/keep_awake.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tolvek;

namespace {

TEST(BildschirmWach, TheDisplayStaysAwakeUntilTheLastScreenThatWantsItCloses)
{
    // Counts are compared with this starting value, so holders from elsewhere in the process do
    // not disturb the test.
    const int before = KeepAwake::halter();
    auto first = std::make_unique<BildschirmWach>(true, nullptr);
    auto second = std::make_unique<BildschirmWach>(true, nullptr);
    auto off = std::make_unique<BildschirmWach>(false, nullptr);
    EXPECT_EQ(KeepAwake::halter(), before + 2);

    first.reset();
    EXPECT_EQ(KeepAwake::halter(), before + 1) << "the second screen still keeps it awake";
    off.reset();
    EXPECT_EQ(KeepAwake::halter(), before + 1) << "a screen with its switch off held nothing";
    second.reset();
    EXPECT_EQ(KeepAwake::halter(), before);
}

TEST(BildschirmWach, TheSwitchCountsOnceWhicheverWayItIsSet)
{
    const int before = KeepAwake::halter();
    BildschirmWach wach(false, nullptr);
    // Setting the same state twice must not add or release a second hold.
    for (bool on : {true, true, false, false, true}) {
        wach.setOn(on);
        EXPECT_EQ(KeepAwake::halter(), before + (on ? 1 : 0)) << on;
    }
}

} // namespace
