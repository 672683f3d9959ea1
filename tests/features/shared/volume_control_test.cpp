/*
 * Follows a volume from the button and the slider of the control to the player and to the stored
 * setting. make() writes the setting and builds a control on it; after that, clicks, drags and
 * keys are checked against the fake player's list of calls and against playerVolume. The settings
 * are one object for the whole process, so they are loaded before each test and their pending
 * writes are waited for after it.
 */
#include "core/config/app_settings.h"
#include "features/shared/volume_control.h"
#include "l10n/app_localizations.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QCoro/QCoroTask>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

class VolumeControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The load has to finish first, or it could overwrite the volume that make() sets.
        QCoro::waitFor(AppSettings::instance().load());
        setLocalizationScope(h.window(), QStringLiteral("en"));
    }
    // The settings are written in the background, in order: one more write waits for the earlier ones, which
    // must not land in the temporary folder after it is gone.
    void TearDown() override { QCoro::waitFor(AppSettings::instance().savePlayerVolume(stored())); }

    // The setting is written before the control is built, because the control takes its starting
    // volume from there.
    VolumeControl *make(double stored)
    {
        AppSettings::instance().playerVolume = stored;
        auto *control = new VolumeControl(&player, h.window());
        h.show(control);
        return control;
    }

    static double stored() { return AppSettings::instance().playerVolume; }

    // A drag through `steps`, released at the last one.
    static void drag(QSlider *slider, const QList<int> &steps)
    {
        // While the slider counts as held down, each new position arrives as a movement of a drag;
        // letting go emits the release, which is the moment the volume gets stored.
        slider->setSliderDown(true);
        for (int step : steps)
            slider->setSliderPosition(step);
        slider->setSliderDown(false);
    }

    ScreenHarness h;
    FakePlayerController player{false};
};

TEST_F(VolumeControlTest, ShowsTheStoredVolumeWithoutPushingIt)
{
    struct Case
    {
        double stored;
        VolumeControl::Symbol symbol;
        const char *tooltip;
        int slider;
    };
    // Values outside the range show as its ends: -3 as 0 and 130 as 100. 49.6 shows as 50 on the
    // slider but keeps the low symbol, since the symbol goes by the unrounded volume and high
    // starts at 50.
    const QList<Case> cases = {
        {0, VolumeControl::Symbol::muted, "Sound on", 0}, {-3, VolumeControl::Symbol::muted, "Sound on", 0},
        {35, VolumeControl::Symbol::low, "Mute", 35},     {49.6, VolumeControl::Symbol::low, "Mute", 50},
        {50, VolumeControl::Symbol::high, "Mute", 50},    {100, VolumeControl::Symbol::high, "Mute", 100},
        {130, VolumeControl::Symbol::high, "Mute", 100},
    };
    for (const Case &c : cases) {
        VolumeControl *control = make(c.stored);
        EXPECT_EQ(control->symbol(), c.symbol) << c.stored;
        EXPECT_EQ(control->button()->toolTip(), c.tooltip) << c.stored;
        EXPECT_EQ(control->slider()->value(), c.slider) << c.stored;
        delete control;
    }
    // Seven controls were built and the player heard nothing: showing a stored volume is not a
    // change of volume.
    EXPECT_TRUE(player.calls->isEmpty()) << player.calls->join(", ").toStdString();
}

TEST_F(VolumeControlTest, MuteAndUnmuteRestoreTheVolumeAndStoreIt)
{
    VolumeControl *control = make(35);
    control->button()->click();
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(control->button()->toolTip(), "Sound on");
    EXPECT_EQ(control->slider()->value(), 0);
    // The setting already holds 0 here, so the 35 that comes back must have been remembered apart
    // from it.
    control->button()->click();
    EXPECT_EQ(stored(), 35);
    EXPECT_EQ(control->volume(), 35);
    EXPECT_EQ(*player.calls, QStringList({"setVolume 0", "setVolume 35"}));
}

TEST_F(VolumeControlTest, PressAfterDraggingToZeroRestoresTheLastMutedVolumeOr100)
{
    VolumeControl *never = make(80);
    // Dragging to zero does not count as muting. 80 goes to 40 and then 0 without any volume being
    // remembered, so the button falls back to 100, not to 80 or 40.
    drag(never->slider(), {40, 0});
    never->button()->click();
    EXPECT_EQ(never->volume(), 100) << "never muted: full volume";
    EXPECT_EQ(stored(), 100);
    delete never;

    VolumeControl *muted = make(60);
    muted->button()->click();
    muted->button()->click();
    // The mute at 60 is remembered through the unmute and the drag over 30 to 0, so the button
    // brings back 60.
    drag(muted->slider(), {30, 0});
    muted->button()->click();
    EXPECT_EQ(muted->volume(), 60) << "the volume of the last mute";
    EXPECT_EQ(stored(), 60);
}

TEST_F(VolumeControlTest, DragAppliesEveryStepAndStoresOnlyTheEnd)
{
    VolumeControl *control = make(80);
    control->slider()->setSliderDown(true);
    for (int step : {70, 50, 30, 20}) {
        control->slider()->setSliderPosition(step);
        EXPECT_EQ(stored(), 80) << "nothing stored while dragging, at " << step;
    }
    control->slider()->setSliderDown(false);
    EXPECT_EQ(stored(), 20);
    EXPECT_EQ(control->symbol(), VolumeControl::Symbol::low);
    // Just the first four calls are compared, one for each step, which leaves room for a further
    // call when the slider is let go.
    EXPECT_EQ(player.calls->mid(0, 4), QStringList({"setVolume 70", "setVolume 50", "setVolume 30", "setVolume 20"}));
}

TEST_F(VolumeControlTest, ArrowKeysOnTheSliderApplyAndStoreEachStep)
{
    VolumeControl *control = make(50);
    control->slider()->setFocus();
    ASSERT_EQ(h.focusLabel(), "volume-regler");
    h.press(Qt::Key_Left);
    // The width of a step is left to the slider, so only the direction is checked: one step down
    // from 50, then two up, ends above 50.
    const int down = control->slider()->value();
    EXPECT_LT(down, 50);
    EXPECT_EQ(stored(), down);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    const int up = control->slider()->value();
    EXPECT_GT(up, 50);
    EXPECT_EQ(stored(), up);
    // Three key presses make three calls, so no step is sent twice or swallowed.
    EXPECT_EQ(player.calls->size(), 3);
    EXPECT_EQ(player.calls->last(), QStringLiteral("setVolume %1").arg(up));
}

} // namespace
