/*
 * Plays short scripts of steps against StandstillWatch and counts its stalled signals. The watch
 * takes its time from a FakeScheduler, so seconds pass when a script advances it and the test does
 * not really wait. A script's order matters: movement counts only after the watch is switched on,
 * and a report ends the counting until setOn(true) comes again.
 */
#include "features/live/standstill_watch.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Steps of a stream's life: the watch switched on or off, the position moving, time passing.
enum class Schritt { an, aus, bewegt, warte1s, warte9s };

TEST(StandstillWatch, FiresTenSecondsAfterTheLastMovementWhileOnAndOnlyOnce)
{
    using S = Schritt;
    // The limit is 10 s, so a 9 s wait alone stays below it and a second wait crosses it. Two 9 s
    // waits make 18 s, which is why a 0 after them shows that no countdown was running or, in the
    // second row, that the movement between them restarted it.
    const struct
    {
        const char *fall;
        QList<Schritt> schritte;
        int meldungen;
    } faelle[] = {
        {"moving, then still for 10 s", {S::an, S::bewegt, S::warte9s, S::warte1s}, 1},
        {"still for 9 s, then moving again", {S::an, S::bewegt, S::warte9s, S::bewegt, S::warte9s}, 0},
        {"on but never moved: the opening is the no-picture clock's", {S::an, S::warte9s, S::warte9s}, 0},
        {"moving while off", {S::bewegt, S::warte9s, S::warte9s}, 0},
        {"switched off (a pause) after moving", {S::an, S::bewegt, S::aus, S::warte9s, S::warte9s}, 0},
        {"a report switches it off until switched on again",
         {S::an, S::bewegt, S::warte9s, S::warte1s, S::bewegt, S::warte9s, S::warte9s},
         1},
        {"on again after a report, and moving",
         {S::an, S::bewegt, S::warte9s, S::warte1s, S::an, S::bewegt, S::warte9s, S::warte1s},
         2},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        test::FakeScheduler scheduler;
        StandstillWatch wache(scheduler);
        int meldungen = 0;
        QObject::connect(&wache, &StandstillWatch::stalled, [&] { ++meldungen; });
        for (const Schritt s : f.schritte) {
            switch (s) {
            case S::an:
                wache.setOn(true);
                break;
            case S::aus:
                wache.setOn(false);
                break;
            case S::bewegt:
                wache.moved();
                break;
            case S::warte1s:
                scheduler.advanceMs(1'000);
                break;
            case S::warte9s:
                scheduler.advanceMs(9'000);
                break;
            }
        }
        EXPECT_EQ(meldungen, f.meldungen);
    }
}

} // namespace
