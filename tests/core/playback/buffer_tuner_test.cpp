/*
 * Tests how the buffer length follows playback: stalls lengthen it, calm shortens it, and both
 * stay within limits and waiting times. The fixture builds tuners that start from the learned
 * length in the settings and write each applied length to a list. Time moves only through the fake
 * scheduler. A last test checks the load rules of VideoLoadTuner, which are pure functions and
 * need no fixture.
 */
#include "core/config/app_settings.h"
#include "core/config/geheimfach.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/video_load_tuner.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class BufferTunerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(AppSettings::instance().load());
        // Set after loading, so that loaded values cannot replace them; each test starts from a
        // length of 10.
        AppSettings::instance().bufferAuto = true;
        AppSettings::instance().bufferLearnedLive = 10;
    }

    BufferTuner tuner()
    {
        return BufferTuner(
            [this](int s) -> QCoro::Task<bool> {
                applied.append(s);
                co_return true;
            },
            true, &scheduler.clock, &scheduler);
    }

    // Moves time forward to `ms` after the tuner was started and reports a stall there.
    void stallAt(BufferTuner &t, qint64 ms)
    {
        // `ms` counts from the start, so only the difference to the last stall is advanced, and
        // the times in a test have to rise.
        scheduler.advanceMs(ms - elapsed);
        elapsed = ms;
        t.stalled();
    }

    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    QList<int> applied;
    qint64 elapsed = 0;
};

TEST_F(BufferTunerTest, StallsEnlargeTheBufferWithinTheRules)
{
    BufferTuner t = tuner();
    ASSERT_EQ(t.sekunden(), 10);
    t.stalled();
    EXPECT_EQ(t.sekunden(), 10) << "before started nothing counts";
    t.started();
    stallAt(t, 7000);
    EXPECT_EQ(t.sekunden(), 10) << "the first 8 seconds are ignored";
    stallAt(t, 9000);
    // The lengths fit a factor of 1.6 with rounding: 10 gives 16, then 25.6 becomes 26, 41.6
    // becomes 42, and 67.2 becomes 67, which is cut to 60.
    EXPECT_EQ(t.sekunden(), 16);
    stallAt(t, 13000);
    EXPECT_EQ(t.sekunden(), 16) << "less than 5 s after the last stall";
    stallAt(t, 19000);
    EXPECT_EQ(t.sekunden(), 26);
    // The changes at 9 s and 19 s are only 20 s and 10 s old here, so a third is refused. At 89 s
    // both are more than a minute old and the buffer may grow again.
    stallAt(t, 29000);
    EXPECT_EQ(t.sekunden(), 26) << "third stall within a minute of the change";
    stallAt(t, 89000);
    EXPECT_EQ(t.sekunden(), 42);
    stallAt(t, 149000);
    EXPECT_EQ(t.sekunden(), 60) << "67 is clamped";
    EXPECT_FALSE(t.hasRoom());
    // Lets pending work finish before the applied and the learned lengths are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, QList<int>({16, 26, 42, 60}));
    EXPECT_EQ(AppSettings::instance().bufferLearnedLive, 60) << "the length reached is learned";
}

TEST_F(BufferTunerTest, CalmShrinksTheBufferDownToFourSeconds)
{
    AppSettings::instance().bufferLearnedLive = 60;
    BufferTuner t = tuner();
    t.started();
    QList<int> steps;
    // Each calm period takes off about 13 percent: 60 becomes 52, then 45, then 39. The 25 rounds
    // are enough to reach the lower limit and stay there.
    for (int i = 0; i < 25; ++i) {
        scheduler.advanceMs(BufferTuner::kRuheMs);
        steps.append(t.sekunden());
    }
    EXPECT_EQ(steps.mid(0, 5), QList<int>({52, 45, 39, 34, 30}));
    EXPECT_EQ(steps.last(), 4);

    t.dispose();
    // dispose() leaves the armed timer in place; it still fires once, and only then is nothing
    // pending.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advanceMs(BufferTuner::kRuheMs);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "a disposed tuner does not arm again";
}

TEST_F(BufferTunerTest, NothingChangesWithAutomaticBufferingOff)
{
    BufferTuner t = tuner();
    // Switched off after the tuner was built, so the setting has to be read later than in the
    // constructor. The stall at 20 s is past the first 8 seconds and would otherwise count.
    AppSettings::instance().bufferAuto = false;
    t.started();
    stallAt(t, 20000);
    scheduler.advanceMs(BufferTuner::kRuheMs);
    EXPECT_EQ(t.sekunden(), 10);
    EXPECT_EQ(scheduler.pendingCount(), 0);

    AppSettings::instance().bufferAuto = true;
    AppSettings::instance().bufferLearnedLive = 3;
    BufferTuner small = tuner();
    small.started();
    // The calm period above did not move `elapsed`, so this advances exactly 9000 ms after the
    // start of `small`, just past the ignored 8 seconds.
    stallAt(small, elapsed + 9000);
    EXPECT_EQ(small.sekunden(), 5) << "3 s from the settings grows to 5";
}

TEST(VideoLoadTunerTest, LearnsMinimumAndLiftsCeilings)
{
    // 51,840,000 pixels a second. That beats a learned 40 million and replaces it, but teaches
    // nothing against 60 million.
    const double rate = 1920.0 * 1080 * 25;
    EXPECT_EQ(VideoLoadTuner::mindestwert(std::nullopt, 25, rate, 0), rate);
    EXPECT_EQ(VideoLoadTuner::mindestwert(40e6, 25, rate, 0), rate);
    EXPECT_FALSE(VideoLoadTuner::mindestwert(60e6, 25, rate, 0));
    EXPECT_FALSE(VideoLoadTuner::mindestwert(std::nullopt, 25, rate, 5)) << "dropping frames";
    // The ceiling of 41,472,000 lies below the rate reached, so it is lifted at 0.2 but no longer
    // at 0.25. A ceiling of 0 leaves nothing to lift.
    EXPECT_TRUE(VideoLoadTuner::hebtObergrenzeAuf(25, rate, 1920.0 * 1080 * 20, 0.2));
    EXPECT_FALSE(VideoLoadTuner::hebtObergrenzeAuf(25, rate, 1920.0 * 1080 * 20, 0.25));
    EXPECT_FALSE(VideoLoadTuner::hebtObergrenzeAuf(25, rate, 0, 0));
}

} // namespace
