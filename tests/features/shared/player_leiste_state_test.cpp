/*
 * Runs a PlayerLeisteState against a film made of plain fields. The tests set the position, length
 * or playing flag, call the state as a key or button would, and move a fake clock forward by hand,
 * so nothing waits in real time. Seeks come back through a callback that writes the fixture's
 * position, and the next step reads it from there, so the expected places add up from one call to
 * the next.
 */
#include "features/shared/player_leiste_state.h"
#include "support/fake_scheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

/// The bar over a film whose engine lands every seek at once.
class PlayerLeisteStateTest : public ::testing::Test
{
protected:
    PlayerLeisteQuelle quelle()
    {
        // The callbacks read the fields when they are called, so a test can change position, dauer
        // or playing midway.
        return {[this] { return position; }, [this] { return dauer; },
                [this](milliseconds ziel) {
                    position = ziel;
                    seeks.push_back(ziel);
                },
                [this] { return playing; }};
    }

    FakeScheduler scheduler;
    milliseconds position = 10min;
    milliseconds dauer = 90min;
    bool playing = true;
    std::vector<milliseconds> seeks;
    // Declared last: it is built from the scheduler and from callbacks into the fields above, and
    // it is destroyed before them.
    PlayerLeisteState leiste{quelle(), scheduler};
};

TEST_F(PlayerLeisteStateTest, ThreeForwardPressesStepOneTenAndSixtySecondsAndTheModeEndsThreeSecondsLater)
{
    leiste.steppedSeek(+1);
    EXPECT_EQ(position, 10min + 1s) << "one step at once";
    scheduler.advanceMs(1'000);
    EXPECT_EQ(position, 10min + 2s);
    leiste.steppedSeek(+1);
    // One step of 10 s falls into this second, from 10:02 to 10:12.
    scheduler.advanceMs(1'000);
    EXPECT_EQ(position, 10min + 12s);
    leiste.steppedSeek(+1);
    EXPECT_EQ(leiste.seekText(), (PlayerLeisteState::SeekText{+1, 60, false}));
    scheduler.advanceMs(2'000);
    EXPECT_EQ(position, 10min + 2min + 12s);
    scheduler.advanceMs(1'000);
    EXPECT_FALSE(leiste.seekLaeuft()) << "3 s after the last press";
    EXPECT_FALSE(leiste.seekText());
    // The place is read only now, so the test leaves open whether a last step falls on the moment
    // the mode ends. It asks only that nothing moves afterwards.
    const milliseconds stand = position;
    scheduler.advanceMs(5'000);
    EXPECT_EQ(position, stand);

    // A fourth press ends it at once; rewind while forward runs starts again at 1 s backward.
    for (int i = 0; i < 3; ++i)
        leiste.steppedSeek(+1);
    leiste.steppedSeek(+1);
    EXPECT_FALSE(leiste.seekLaeuft());
    leiste.steppedSeek(+1);
    leiste.steppedSeek(+1);
    // Two presses have raised the forward step to 10 s; the opposite press must not inherit it.
    const milliseconds vorher = position;
    leiste.steppedSeek(-1);
    EXPECT_EQ(position, vorher - 1s);
    EXPECT_EQ(leiste.seekRichtung(), -1);
    EXPECT_EQ(leiste.seekStufe(), 0);
}

TEST_F(PlayerLeisteStateTest, SeekModesAndJumpsStopThreeSecondsBeforeTheEndAndAtTheStart)
{
    // Stepped forward near the end stops at 89:57 and ends the mode.
    position = 89min + 50s;
    // The first press goes to 89:51 at once. A step of 10 s would then reach 90:01, past the end,
    // so it is cut to 89:57.
    leiste.steppedSeek(+1);
    leiste.steppedSeek(+1);
    scheduler.advanceMs(1'000);
    EXPECT_EQ(position, 89min + 57s);
    EXPECT_FALSE(leiste.seekLaeuft());

    // Rewind at 0:05 with 10-s steps lands on 0 and ends.
    position = 5s;
    leiste.steppedSeek(-1);
    leiste.steppedSeek(-1);
    scheduler.advanceMs(1'000);
    EXPECT_EQ(position, 0s);
    EXPECT_FALSE(leiste.seekLaeuft());

    struct Sprung
    {
        milliseconds von;
        int richtung;
        milliseconds nach;
    };
    // A jump is 60 s: 89:10 would reach 90:10 and is cut, 88:30 fits, and 40 s back is held at 0.
    // The text says 60 even when less was moved.
    for (const Sprung &s :
         {Sprung{89min + 10s, +1, 89min + 57s}, Sprung{88min + 30s, +1, 89min + 30s}, Sprung{40s, -1, 0s}}) {
        position = s.von;
        leiste.jumpSeek(s.richtung);
        EXPECT_EQ(position, s.nach) << s.von.count();
        EXPECT_EQ(leiste.seekText(), (PlayerLeisteState::SeekText{s.richtung, 60, true}));
    }
    scheduler.advanceMs(PlayerLeisteState::kSprungTextMs);
    EXPECT_FALSE(leiste.seekText()) << "a jump's text stays 1.2 s";
}

TEST_F(PlayerLeisteStateTest, AHeldSeekKeyGoesSixtySecondsASecondUntilItsRelease)
{
    leiste.jumpSeek(+1); // the key's first press
    EXPECT_EQ(position, 11min);
    // Holding steps once at once, from 11 to 12 minutes, and four seconds add four more steps. If
    // each repeat stepped as well, the place would be 20 minutes and not 16.
    leiste.haltespulen(+1);
    EXPECT_EQ(position, 12min);
    for (int i = 0; i < 4; ++i) {
        scheduler.advanceMs(1'000);
        leiste.haltespulen(+1); // repeats only keep it going
    }
    EXPECT_EQ(position, 16min);
    EXPECT_EQ(leiste.seekText(), (PlayerLeisteState::SeekText{+1, 60, false}));
    leiste.stopSeekMode(); // the release
    scheduler.advanceMs(3'000);
    EXPECT_EQ(position, 16min);
}

TEST_F(PlayerLeisteStateTest, TheBarHidesFiveSecondsAfterTheLastShowOnlyWhilePlaying)
{
    QSignalSpy aus(&leiste, &PlayerLeisteState::ausgeblendet);
    leiste.showControls();
    scheduler.advanceMs(4'000);
    leiste.showControls();
    // The second show, at 4 s, starts the five seconds afresh, so the bar is due at 9 s and not at
    // 5.
    scheduler.advanceMs(4'999);
    EXPECT_TRUE(leiste.sichtbar());
    scheduler.advanceMs(1);
    EXPECT_FALSE(leiste.sichtbar());
    EXPECT_EQ(aus.size(), 1);

    playing = false;
    leiste.toggleControls();
    scheduler.advanceMs(60'000);
    EXPECT_TRUE(leiste.sichtbar()) << "a paused film keeps its bar";
    leiste.toggleControls();
    EXPECT_FALSE(leiste.sichtbar());
}

TEST_F(PlayerLeisteStateTest, ToTheEndAndTheSliderNeedAKnownLength)
{
    dauer = 0ms;
    leiste.zumEnde();
    leiste.sliderGesetzt(0.5);
    // The recorded seeks are checked too, because a seek to the current place would not show in
    // position.
    EXPECT_TRUE(seeks.empty());
    EXPECT_EQ(position, 10min);
    // A stream of 5 seconds or less has no "5 seconds before the end" to go to.
    position = 1s;
    // Five seconds before the end would be -1 s here for the first length and 0 for the second;
    // neither may cause a seek.
    for (const milliseconds kurz : {4s, 5s}) {
        dauer = kurz;
        leiste.zumEnde();
        EXPECT_TRUE(seeks.empty()) << kurz.count();
    }

    dauer = 90min;
    leiste.zumEnde();
    EXPECT_EQ(position, 89min + 55s);
    leiste.sliderGesetzt(0.25);
    EXPECT_EQ(position, 22min + 30s);
    leiste.zumAnfang();
    EXPECT_EQ(position, 0s);
}

} // namespace
