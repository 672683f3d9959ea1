/*
 * Takes a WorkloadGate through starts and stops of playback and checks three results: the count it
 * keeps, the activity the Wachhund reports and the relief calls that reach the janitor. The
 * fixture puts its own janitor and Wachhund into the global slots and gives the gate a fake
 * scheduler, so time moves only when a test advances it. Waits are coroutine tasks that a test
 * holds and asks for readiness between the advances.
 */
#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/wachhund.h"
#include "core/metadata/workload_gate.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tolvek;

namespace {

// Records every release it is asked for instead of releasing anything.
class RecordingJanitor final : public MemoryJanitor
{
public:
    void entlaste(QString grund, bool hart, bool sofort) override { calls.append({grund, hart, sofort}); }
    QList<std::tuple<QString, bool, bool>> calls;
};

class WorkloadGateTest : public ::testing::Test
{
protected:
    // The gate is already built at this point and was given only the scheduler, so the other two
    // must be installed before a test starts a playback.
    void SetUp() override
    {
        MemoryJanitor::install(&janitor);
        Wachhund::install(&wachhund);
        AppSettings::instance().geraeteKlasseMb = 0;
    }
    void TearDown() override
    {
        // The installed objects are members that die with the fixture, so the global pointers are
        // cleared before they could dangle.
        MemoryJanitor::install(nullptr);
        Wachhund::install(nullptr);
        AppSettings::instance().geraeteKlasseMb = 0;
    }

    test::FakeScheduler scheduler;
    RecordingJanitor janitor;
    Wachhund wachhund;
    WorkloadGate gate{&scheduler};
};

TEST_F(WorkloadGateTest, BackgroundWorkWaitsUntilTheLastPlaybackStopsAndMemoryIsRelievedOnlyAtTheFirst)
{
    EXPECT_EQ(wachhund.taetigkeit(), QStringLiteral("Menue"));
    gate.playbackStarted();
    gate.playbackStarted();
    EXPECT_EQ(gate.running(), 2);
    EXPECT_EQ(wachhund.taetigkeit(), QStringLiteral("Wiedergabe(2)"));
    ASSERT_EQ(janitor.calls.size(), 1);
    EXPECT_EQ(janitor.calls[0], std::make_tuple(QStringLiteral("Wiedergabe beginnt"), false, true));

    QCoro::Task<> waiting = gate.waitUntilFree();
    gate.playbackStopped();
    EXPECT_EQ(wachhund.taetigkeit(), QStringLiteral("Wiedergabe(1)"));
    scheduler.advanceMs(60'000);
    EXPECT_FALSE(waiting.isReady()) << "one playback still runs";

    gate.playbackStopped();
    EXPECT_EQ(wachhund.taetigkeit(), QStringLiteral("Menue"));
    // The wait began 60,000 ms ago, which is 30 whole intervals of 2,000 ms, so the next look is a
    // full interval away: 1,999 ms are too few, one more reaches it.
    scheduler.advanceMs(WorkloadGate::kLookAgainMs - 1);
    EXPECT_FALSE(waiting.isReady()) << "the gate looks again every 2 seconds";
    scheduler.advanceMs(1);
    EXPECT_TRUE(waiting.isReady());
    EXPECT_TRUE(gate.waitUntilFree().isReady()) << "nothing plays: no wait";
}

TEST_F(WorkloadGateTest, AStopWithNothingPlayingStaysAtZero)
{
    // If the count fell to -1 here, the start below would bring it to 0 and the relief for a first
    // playback would not be asked for.
    gate.playbackStopped();
    EXPECT_EQ(gate.running(), 0);
    EXPECT_EQ(wachhund.taetigkeit(), QStringLiteral("Menue"));
    gate.playbackStarted();
    EXPECT_EQ(gate.running(), 1);
    EXPECT_EQ(janitor.calls.size(), 1);
}

TEST_F(WorkloadGateTest, SmallDevicesLoseTheLivePicturesToo)
{
    // The hard flag is expected from 1 to 512; 0 does not count as the smallest class.
    const QList<std::pair<int, bool>> cases = {{0, false}, {1, true}, {512, true}, {513, false}, {1024, false}};
    for (const auto &[klasseMb, hart] : cases) {
        AppSettings::instance().geraeteKlasseMb = klasseMb;
        janitor.calls.clear();
        // The stop brings the count back to 0, so the start of the next round is a first one again
        // and is recorded.
        gate.playbackStarted();
        gate.playbackStopped();
        ASSERT_EQ(janitor.calls.size(), 1) << klasseMb;
        EXPECT_EQ(std::get<1>(janitor.calls[0]), hart) << klasseMb;
        EXPECT_TRUE(std::get<2>(janitor.calls[0])) << klasseMb;
    }
}

TEST_F(WorkloadGateTest, AManualRunSkipsTheWaitAndTheCapAsItStandsAtTheCall)
{
    // One more than the automatic cap of 400; a list of exactly 400 passes whole.
    QList<int> items(401);
    EXPECT_EQ(gate.capForAuto(items).size(), 400);
    EXPECT_EQ(gate.capForAuto(items.first(400)).size(), 400);

    gate.playbackStarted();
    QCoro::Task<> automatic = gate.waitUntilFree();
    gate.setManualRun(true);
    EXPECT_EQ(gate.capForAuto(items).size(), 401);
    EXPECT_TRUE(gate.waitUntilFree().isReady());
    // Five intervals pass, and each look still finds the playback running.
    scheduler.advanceMs(10'000);
    EXPECT_FALSE(automatic.isReady()) << "a wait begun before the manual run goes on";

    gate.setManualRun(false);
    gate.playbackStopped();
    scheduler.advanceMs(WorkloadGate::kLookAgainMs);
    EXPECT_TRUE(automatic.isReady());
}

} // namespace
