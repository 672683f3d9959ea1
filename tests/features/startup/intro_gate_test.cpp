/*
 * Tests a gate that holds waiting coroutines until a release by hand or a late timer opens it,
 * with a fake scheduler in place of real time.
 */
#include "features/startup/intro_gate.h"
#include "support/fake_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(IntroGate, AwaitingItArmsOneTimerThatOpensItAfter25Seconds)
{
    test::FakeScheduler scheduler;
    IntroGate gate(&scheduler);
    QCoro::Task<> erster = gate.done();
    QCoro::Task<> zweiter = gate.done();
    EXPECT_EQ(scheduler.pendingCount(), 1) << "one timer however often it is awaited";
    // One millisecond before the limit the first task must still wait; with the next one the
    // single timer makes both ready.
    scheduler.advanceMs(IntroGate::kSpaetestensMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(erster.isReady());
    scheduler.advanceMs(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(erster.isReady());
    EXPECT_TRUE(zweiter.isReady());
    EXPECT_TRUE(gate.istFrei());
    EXPECT_TRUE(gate.done().isReady()) << "an open gate stays open";
}

TEST(IntroGate, AReleaseOpensItAtOnceAndOnlyOnce)
{
    test::FakeScheduler scheduler;
    IntroGate gate(&scheduler);
    int offen = 0;
    QObject::connect(&gate, &IntroGate::freigegeben, [&offen] { ++offen; });
    QCoro::Task<> wartend = gate.done();
    gate.freigeben();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wartend.isReady());
    gate.freigeben();
    // The done() call above armed the timer, so running out its full time shows that it has no
    // effect after a release.
    scheduler.advanceMs(IntroGate::kSpaetestensMs);
    EXPECT_EQ(offen, 1) << "neither a second release nor the late timer opens it again";
}

} // namespace
