/*
 * Drives a `LiveZapper` over a numbered channel list with wheel turns, swipes and jumps, and
 * checks the resulting index, the signals sent and the channel stored. Time comes from a fake
 * scheduler that serves as clock and timer source, so gesture limits are tested to the
 * millisecond. A fake `ProfileManager`, installed for the length of each test, records what would
 * be stored.
 */
#include "core/profiles/profile_manager.h"
#include "features/live/live_zapper.h"
#include "support/fake_scheduler.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

LiveChannel zapKanal(qint64 id)
{
    return LiveChannel(
        {.streamId = id, .name = u"K%1"_s.arg(id), .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
}

// Ids are the position plus one, so id 3 stands at index 2.
QList<LiveChannel> zapListe(int anzahl)
{
    QList<LiveChannel> liste;
    for (int i = 0; i < anzahl; ++i)
        liste << zapKanal(i + 1);
    return liste;
}

struct GemerkterZapKanal final : ProfileManager
{
    QList<qint64> gespeichert;
    // A QCoro task runs at the call up to its first suspension, so the id is recorded even if
    // nobody awaits the task.
    QCoro::Task<> saveLastLiveChannel(qint64 streamId) override
    {
        gespeichert << streamId;
        co_return;
    }
};

class LiveZapperTest : public ::testing::Test
{
protected:
    void SetUp() override { ProfileManager::install(&m_profile); }
    void TearDown() override { ProfileManager::install(nullptr); }

    LiveZapper &zapper(int anzahl, int start = 0)
    {
        m_zapper = std::make_unique<LiveZapper>(zapListe(anzahl), start, scheduler.clock, scheduler);
        QObject::connect(m_zapper.get(), &LiveZapper::gezappt, [this] { ++gezappt; });
        QObject::connect(m_zapper.get(), &LiveZapper::tunen, [this] { ++tunen; });
        return *m_zapper;
    }

    test::FakeScheduler scheduler;
    GemerkterZapKanal m_profile;
    // Declared after the scheduler and the profile it works with, so it is destroyed before them.
    std::unique_ptr<LiveZapper> m_zapper;
    int gezappt = 0;
    int tunen = 0;
};

TEST_F(LiveZapperTest, AListOfOneChannelNeverZaps)
{
    auto &z = zapper(1);
    z.zap(1);
    z.rollen(-120);
    z.wischen(-500);
    scheduler.advanceMs(1'000);
    EXPECT_EQ(z.index(), 0);
    EXPECT_EQ(gezappt, 0);
    EXPECT_EQ(tunen, 0);
    EXPECT_TRUE(m_profile.gespeichert.isEmpty());
}

TEST_F(LiveZapperTest, AWheelGestureZapsAtOnceThenAtMostEvery600MsAfterItsFirst700Ms)
{
    auto &z = zapper(10);
    QList<qint64> zaps;
    int vorher = z.index();
    const auto schritt = [&](qint64 ms, int winkel) {
        z.rollen(winkel);
        if (z.index() != vorher)
            zaps << ms;
        vorher = z.index();
    };
    for (qint64 ms = 0; ms <= 2'000; ms += 50) {
        schritt(ms, -120);
        scheduler.advanceMs(50);
    }
    // Both limits must be exceeded, not just met: the turn at 700 ms does nothing and the one at
    // 750 does, then 1'350 is exactly 600 later and still too soon.
    EXPECT_EQ(zaps, (QList<qint64>{0, 750, 1'400})) << "two seconds of wheel";
    EXPECT_EQ(z.index(), 3) << "scrolling down zaps forwards";
    z.rollen(0);
    EXPECT_EQ(z.index(), 3) << "no vertical movement";
    scheduler.advanceMs(301);
    zaps.clear();
    schritt(0, 120);
    EXPECT_EQ(zaps, QList<qint64>{0}) << "after a pause of 300 ms a new gesture zaps at once";
    EXPECT_EQ(z.index(), 2) << "scrolling up zaps backwards";
}

TEST_F(LiveZapperTest, OnlySwipesOfAtLeast100PixelsPerSecondZapLeftwardsForwards)
{
    auto &z = zapper(3);
    // The index carries over from row to row, so the order matters. Exactly 100 counts (-100 moves
    // 1 to 2), while 99.9 leaves the index at 1.
    const std::pair<double, int> faelle[] = {{-80, 0}, {80, 0}, {-500, 1}, {-100, 2}, {500, 1}, {99.9, 1}};
    for (const auto &[geschwindigkeit, index] : faelle) {
        z.wischen(geschwindigkeit);
        EXPECT_EQ(z.index(), index) << geschwindigkeit;
    }
}

TEST_F(LiveZapperTest, AJumpMovesAtOnceAndStoresOnlyToAnotherChannelOfTheList)
{
    auto &z = zapper(3);
    EXPECT_FALSE(z.springen(1)) << "the channel it stands on";
    EXPECT_FALSE(z.springen(42)) << "not in the list";
    EXPECT_TRUE(z.springen(3));
    EXPECT_EQ(z.index(), 2);
    EXPECT_EQ(z.eintrag().streamId(), 3);
    // Checked before any time passes, and the two refused jumps above have left no entry.
    EXPECT_EQ(m_profile.gespeichert, QList<qint64>{3});
    scheduler.advanceMs(LiveZapper::kZapMs);
    EXPECT_EQ(gezappt + tunen, 0) << "a jump is no zap: its caller tunes";
}

} // namespace
