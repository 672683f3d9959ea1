/*
 * Plays short scripts of picture events against `PictureMotion` and checks whether the picture
 * counts as moving at the end and how often `changed` was sent on the way. Frames carry a position
 * in the stream, and both that position and the fake clock decide whether one frame follows
 * another. Each script gets its own scheduler and object, so no case depends on the one before.
 */
#include "features/live/picture_motion.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Steps of a stream's picture: a new picture or one taken over, the engine waiting, frames, time passing.
enum class BildSchritt {
    neu,
    uebernommen,
    wartet,
    /// 40 ms later, the next frame (25 frames a second).
    bild,
    /// Five new frames at one moment, as a queue of the engine's reports drained at once.
    fuenfAufEinmal,
    /// 40 ms later, the same position again.
    gleich,
    /// 400 ms later, the next frame, before the timers have run (a busy interface thread).
    nachPauseVorDemTimer,
    /// 40 ms later, a frame 2 s further on in the stream (a jump).
    sprung,
    /// 140 ms later, a frame 300 ms further on (after the first picture of an opening, shown at the engine's 0).
    vorweg,
    // Together with `warte1` this reaches the limit of 400 ms exactly, so a script can stop just
    // short of it or on it.
    warte399,
    warte1,
};

TEST(PictureMotion, MovesOnceFramesFollowFor100MsAndStandsWhenNoneCameFor400Ms)
{
    using S = BildSchritt;
    // `meldungen` counts changes of state, beginning from standing, so an odd number goes with a
    // moving end and an even one with a standing end. Four frames come at 40, 80, 120 and 160 ms
    // and span 120, enough for the 100 needed; three span only 80.
    const struct
    {
        const char *fall;
        QList<BildSchritt> schritte;
        bool bewegt;
        int meldungen;
    } faelle[] = {
        {"a first frame that stands", {S::neu, S::bild, S::warte399, S::warte1, S::warte399}, false, 0},
        {"three frames span 80 ms", {S::neu, S::bild, S::bild, S::bild}, false, 0},
        {"four frames span 120 ms", {S::neu, S::bild, S::bild, S::bild, S::bild}, true, 1},
        {"frames that come at once are no moving picture", {S::neu, S::fuenfAufEinmal, S::warte399}, false, 0},
        {"a position that does not change is no new frame",
         {S::neu, S::bild, S::gleich, S::gleich, S::gleich},
         false,
         0},
        {"moving, a frame 399 ms ago", {S::neu, S::bild, S::bild, S::bild, S::bild, S::warte399}, true, 1},
        {"moving, then no frame for 400 ms",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::warte399, S::warte1},
         false,
         2},
        {"standing, then frames follow again",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::warte399, S::warte1, S::bild, S::bild, S::bild, S::bild},
         true,
         3},
        {"a frame after the stand does not move it alone",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::warte399, S::warte1, S::bild},
         false,
         2},
        {"the engine waits while it moves", {S::neu, S::bild, S::bild, S::bild, S::bild, S::wartet}, false, 2},
        {"the engine waits, then frames follow",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::wartet, S::bild, S::bild, S::bild, S::bild},
         true,
         3},
        {"a new picture of a moving stream stands",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::neu, S::bild},
         false,
         2},
        {"a frame after a pause whose stand no timer has noticed yet",
         {S::neu, S::bild, S::nachPauseVorDemTimer},
         false,
         0},
        {"moving, then a frame after such a pause",
         {S::neu, S::bild, S::bild, S::bild, S::bild, S::nachPauseVorDemTimer},
         false,
         2},
        {"a frame that jumps does not follow the one before", {S::neu, S::bild, S::bild, S::sprung, S::bild}, false, 0},
        {"frames flow on after a jump", {S::neu, S::bild, S::sprung, S::bild, S::bild, S::bild}, true, 1},
        {"a frame ahead of the time that passed does not follow the one before",
         {S::neu, S::bild, S::vorweg},
         false,
         0},
        {"a moving picture moves on over a jump", {S::neu, S::bild, S::bild, S::bild, S::bild, S::sprung}, true, 1},
        {"a stream taken over moves at once", {S::uebernommen, S::warte399}, true, 1},
        {"a stream taken over whose frames never come", {S::uebernommen, S::warte399, S::warte1}, false, 2},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        test::FakeScheduler scheduler;
        PictureMotion bewegung(scheduler.clock, scheduler);
        int meldungen = 0;
        QObject::connect(&bewegung, &PictureMotion::changed, [&] { ++meldungen; });
        qint64 position = 0;
        for (const BildSchritt s : f.schritte) {
            switch (s) {
            case S::neu:
                bewegung.restart();
                break;
            case S::uebernommen:
                bewegung.assumeMoving();
                break;
            case S::wartet:
                bewegung.stalled();
                break;
            case S::bild:
                scheduler.advanceMs(40);
                // The position is raised before it is passed, so the first frame is at 40, and it
                // moves by just as much as the clock.
                bewegung.frame(position += 40);
                break;
            case S::fuenfAufEinmal:
                // The position gains 200 ms while the clock stands still, so the frames span no
                // time at all.
                for (int i = 0; i < 5; ++i)
                    bewegung.frame(position += 40);
                break;
            case S::nachPauseVorDemTimer:
                // Only the clock moves, not the scheduler, so the timer that would notice the
                // stand does not run. The frame itself has to find the gap: a moving picture then
                // reports its stand here, as the second message.
                scheduler.clock.advanceMs(400);
                bewegung.frame(position += 40);
                break;
            case S::sprung:
                scheduler.advanceMs(40);
                // The jump starts the span anew. With frames at 40 and 80, a jump at 120 and a
                // frame at 160, only 40 ms count instead of 120. With the jump at 80 and frames up
                // to 200, the span is 120 and the picture moves.
                bewegung.frame(position += 2'000);
                break;
            case S::vorweg:
                scheduler.advanceMs(140);
                // 140 ms between two frames would be enough to count as moving, but the position
                // runs 160 ms ahead of the clock, so the frame does not follow.
                bewegung.frame(position += 300);
                break;
            case S::gleich:
                scheduler.advanceMs(40);
                // Four reports over 120 ms would pass for movement if repeated positions counted
                // as frames.
                bewegung.frame(position);
                break;
            case S::warte399:
                scheduler.advanceMs(399);
                break;
            case S::warte1:
                scheduler.advanceMs(1);
                break;
            }
        }
        EXPECT_EQ(bewegung.moves(), f.bewegt);
        EXPECT_EQ(meldungen, f.meldungen);
    }
}

} // namespace
