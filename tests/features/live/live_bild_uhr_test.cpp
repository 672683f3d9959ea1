/*
 * Drives a picture clock on a fake scheduler, so waits of many seconds pass at once and end at an
 * exact millisecond. Two tests cover the decision after a missed picture, which rests on the
 * retries so far and two flags; the last one sets, restarts and stops the clock and counts its
 * reports. Retries and start time live in the clock object, so a case that must begin at zero
 * takes a new one.
 */
#include "features/live/live_bild_uhr.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Schritt = LiveBildUhr::Schritt;

TEST(LiveBildUhr, TheRetryWaitIsTenThenFifteenSecondsThenNone)
{
    const std::pair<int, std::optional<qint64>> faelle[] = {
        {0, 10'000}, {1, 15'000}, {2, std::nullopt}, {7, std::nullopt}};
    for (const auto &[retries, frist] : faelle)
        EXPECT_EQ(LiveBildUhr::frist(retries), frist) << retries;
}

TEST(LiveBildUhr, AMissingPictureWaitsGivesUpOrLeavesTheArchiveByTheRetriesSoFar)
{
    struct Fall
    {
        int retries;
        bool archiv;
        bool nichtAufgeben;
        Schritt erwartet;
    };
    const Fall faelle[] = {
        {0, false, false, {Schritt::warten, 10'000}},
        {1, false, false, {Schritt::warten, 15'000}},
        {2, false, false, {Schritt::aufgeben}},
        // A dropped stream, or one whose server may still be left, keeps the longest wait.
        {2, false, true, {Schritt::warten, 15'000}},
        {9, false, true, {Schritt::warten, 15'000}},
        {0, false, true, {Schritt::warten, 10'000}},
        // The archive has one retry, then the channel plays live, whatever else holds.
        {0, true, false, {Schritt::warten, 10'000}},
        {1, true, false, {Schritt::zurueckLive}},
        {1, true, true, {Schritt::zurueckLive}},
        {3, true, false, {Schritt::zurueckLive}},
    };
    test::FakeScheduler scheduler;
    for (const Fall &f : faelle) {
        LiveBildUhr n(scheduler.clock, scheduler);
        for (int i = 0; i < f.retries; ++i)
            n.neuerVersuch();
        const Schritt s = n.nachKeinemBild(f.archiv, f.nichtAufgeben);
        EXPECT_EQ(s.art, f.erwartet.art) << f.retries << ' ' << f.archiv << ' ' << f.nichtAufgeben;
        EXPECT_EQ(s.fristMs, f.erwartet.fristMs) << f.retries << ' ' << f.archiv << ' ' << f.nichtAufgeben;
    }
    LiveBildUhr n(scheduler.clock, scheduler);
    n.neuerVersuch();
    n.neuerVersuch();
    // Two retries would mean giving up here; after vonVorn() the same question gets the first wait
    // of 10,000 ms again.
    n.vonVorn();
    EXPECT_EQ(n.nachKeinemBild(false, false).fristMs, 10'000);
    n.neuerVersuch();
    n.bildDa();
    EXPECT_EQ(n.retries(), 0) << "a picture starts the ladder over";
}

TEST(LiveBildUhr, ReportsOnceWhenNoPictureCameInTimeAndNeverForAPictureOrAClockSetAgain)
{
    test::FakeScheduler scheduler;
    LiveBildUhr uhr(scheduler.clock, scheduler);
    QStringList berichte;
    QObject::connect(&uhr, &LiveBildUhr::keinBild, [&] { berichte << uhr.seit(); });
    EXPECT_EQ(uhr.seit(), u"?"_s);

    uhr.stellen(5'000);
    scheduler.advanceMs(4'999);
    EXPECT_TRUE(berichte.isEmpty());
    uhr.stellen(10'000); // set again: the first time no longer holds
    // The first wait would end 1 ms into this one, so silence up to 9,999 ms shows that it is
    // gone. The report then reads 10.0, not 15.0: the time counts from the second stellen().
    scheduler.advanceMs(9'999);
    EXPECT_TRUE(berichte.isEmpty());
    EXPECT_TRUE(uhr.laeuft());
    scheduler.advanceMs(1);
    EXPECT_EQ(berichte, QStringList{u"10.0"_s});
    EXPECT_FALSE(uhr.laeuft());

    uhr.stellen(5'000);
    EXPECT_FALSE(uhr.bildGesehen());
    scheduler.advanceMs(1'240);
    uhr.bildDa();
    EXPECT_TRUE(uhr.bildGesehen());
    // 1,240 ms show as 1.2, and the value can still be read after the picture has come.
    EXPECT_EQ(uhr.seit(), u"1.2"_s);
    uhr.stellen(5'000);
    uhr.anhalten();
    // Sixty seconds pass both 5,000 ms waits, the one ended by the picture and the one ended by
    // anhalten(), so one check covers the two.
    scheduler.advanceMs(60'000);
    EXPECT_EQ(berichte.size(), 1) << "neither a picture nor a stopped clock is reported";

    uhr.ohneStart();
    EXPECT_FALSE(uhr.hatStart());
    EXPECT_EQ(uhr.seit(), u"?"_s);
}

} // namespace
