/*
 * Tests the rule that a return to the foreground raises a signal once if the app was away for at
 * least five minutes. imHintergrund() notes the moment of leaving, and zurueck() compares it with
 * the clock, clears it and returns whether the signal's value went up. A fake clock replaces the
 * waiting.
 */
#include "features/shared/start_ansicht.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class StartAnsichtTest : public ::testing::Test
{
protected:
    // The rule is process-wide: start each test without a remembered background phase.
    void SetUp() override { StartAnsicht::zurueck(uhr); }

    test::FakeClock uhr;
};

TEST_F(StartAnsichtTest, RaisesTheSignalOnceAfterFiveMinutesAway)
{
    struct Fall
    {
        qint64 wegMs;
        bool erhoeht;
    };
    for (const Fall &f : {Fall{299'000, false}, Fall{299'999, false}, Fall{300'000, true}, Fall{3'600'000, true}}) {
        SCOPED_TRACE(f.wegMs);
        // The counter keeps its value from case to case, so each case compares against the value
        // it starts with.
        const int vorher = StartAnsicht::signal().value();
        StartAnsicht::imHintergrund(uhr);
        uhr.advanceMs(f.wegMs);
        EXPECT_EQ(StartAnsicht::zurueck(uhr), f.erhoeht);
        EXPECT_EQ(StartAnsicht::signal().value(), vorher + (f.erhoeht ? 1 : 0));
        EXPECT_FALSE(StartAnsicht::zurueck(uhr)) << "the return clears the moment";
        EXPECT_EQ(StartAnsicht::signal().value(), vorher + (f.erhoeht ? 1 : 0));
    }
}

TEST_F(StartAnsichtTest, TheFirstBackgroundCallOfAPhaseCounts)
{
    const int vorher = StartAnsicht::signal().value();
    StartAnsicht::imHintergrund(uhr);
    uhr.advanceMs(200'000);
    // Counted from the first call, 300 seconds have passed at the return; counted from this one it
    // would be 100, too few for the signal.
    StartAnsicht::imHintergrund(uhr);
    uhr.advanceMs(100'000);
    EXPECT_TRUE(StartAnsicht::zurueck(uhr));
    EXPECT_EQ(StartAnsicht::signal().value(), vorher + 1);
}

TEST_F(StartAnsichtTest, ReturnWithoutBackgroundIsFalse)
{
    const int vorher = StartAnsicht::signal().value();
    uhr.advanceMs(1'000'000);
    EXPECT_FALSE(StartAnsicht::zurueck(uhr));
    EXPECT_EQ(StartAnsicht::signal().value(), vorher);
}

} // namespace
