/*
 * Checks that the audio and subtitle menus mirror what the player reports and that choosing an
 * entry only sends a request. The fake player plays both parts: sendTracks() acts as its report,
 * and its calls list records what the menus ask for. The checkmarks move when the next report
 * arrives, not on the choice itself. The tests compare whole menus as lines of text made by
 * entries() and pick single entries by their label through entry().
 */
#include "features/shared/material_symbol.h"
#include "features/shared/track_menus.h"
#include "l10n/app_localizations.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

MediaTrackInfo track(const QString &id, const QString &title)
{
    // Only the id and the title are set. The id is what the player is asked for, and the expected
    // menu texts are taken from label().
    MediaTrackInfo info;
    info.id = id;
    info.title = title;
    return info;
}

// One line per entry: "[x] " checked, "[ ] " checkable, "-- " disabled.
QStringList entries(const QMenu *menu)
{
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        // Disabled is tested before checked, so a disabled entry gets the same mark whether or not
        // it is checked.
        const QString mark = !action->isEnabled()  ? QStringLiteral("-- ")
                             : action->isChecked() ? QStringLiteral("[x] ")
                                                   : QStringLiteral("[ ] ");
        lines << mark + action->text();
    }
    return lines;
}

QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    // Callers trigger the result directly, so a text that is not in the menu would end in a null
    // pointer there.
    return nullptr;
}

class TrackMenusTest : public ::testing::Test
{
protected:
    // The language is fixed on the window before the menus are made inside it, because the tests
    // compare English texts such as "Off".
    void SetUp() override { setLocalizationScope(h.window(), QStringLiteral("en")); }

    TrackMenus *make()
    {
        // The player is handed over as it is at this moment, so a test can let it report tracks
        // before or after this call.
        auto *menus = new TrackMenus(&player, h.window());
        h.show(menus);
        return menus;
    }

    ScreenHarness h;
    FakePlayerController player{false};
    const MediaTrackInfo de = track("a1", "Deutsch Stereo");
    const MediaTrackInfo en = track("a2", "English 5.1");
    const MediaTrackInfo s1 = track("s1", "Deutsch SDH");
    const MediaTrackInfo s2 = track("s2", "English Forced");
};

TEST_F(TrackMenusTest, MenusFollowTheReportedTracks)
{
    const QString keinTon = QStringLiteral("-- No other audio tracks available.");
    const QString keineUt = QStringLiteral("-- No subtitles available.");
    struct Case
    {
        const char *what;
        PlayerTracks tracks;
        QStringList audio;
        QStringList subtitles;
        MaterialSymbol subtitleSymbol;
    };
    // The lists in each PlayerTracks are the audio and the subtitle tracks, followed by the
    // selected id of either kind. One audio track gives only the disabled note, as there is
    // nothing to choose between. Subtitles come with an "Off" entry in front, which is checked
    // when no subtitle id is selected.
    const QList<Case> cases = {
        {"no tracks at all", {}, {keinTon}, {keineUt}, MaterialSymbol::subtitlesOff},
        {"one audio track is no choice",
         {{de}, {}, QString("a1"), {}},
         {keinTon},
         {keineUt},
         MaterialSymbol::subtitlesOff},
        {"two audio tracks, the second selected",
         {{de, en}, {}, QString("a2"), {}},
         {"[ ] " + de.label(), "[x] " + en.label()},
         {keineUt},
         MaterialSymbol::subtitlesOff},
        {"two audio tracks, none selected",
         {{de, en}, {}, {}, {}},
         {"[ ] " + de.label(), "[ ] " + en.label()},
         {keineUt},
         MaterialSymbol::subtitlesOff},
        {"subtitles, none selected: off is checked",
         {{}, {s1, s2}, {}, {}},
         {keinTon},
         {"[x] Off", "[ ] " + s1.label(), "[ ] " + s2.label()},
         MaterialSymbol::subtitlesOff},
        {"subtitles, the second selected",
         {{}, {s1, s2}, {}, QString("s2")},
         {keinTon},
         {"[ ] Off", "[ ] " + s1.label(), "[x] " + s2.label()},
         MaterialSymbol::subtitles},
    };
    TrackMenus *menus = make();
    // The same widget gets the reports one after another, so each case also shows that the entries
    // of the case before are gone.
    for (const Case &c : cases) {
        player.sendTracks(c.tracks);
        EXPECT_EQ(entries(menus->audioMenu()), c.audio) << c.what;
        EXPECT_EQ(entries(menus->subtitleMenu()), c.subtitles) << c.what;
        // The button's icon is read from its dynamic property: the crossed-out form stays until a
        // subtitle track is selected, even when some are on offer.
        EXPECT_EQ(menus->subtitleButton()->property("symbol").toInt(), int(c.subtitleSymbol)) << c.what;
    }
    EXPECT_EQ(menus->audioButton()->toolTip(), "Audio track");
    EXPECT_EQ(menus->subtitleButton()->toolTip(), "Subtitles");
}

TEST_F(TrackMenusTest, StartsFromTracksReportedBeforeItWasMade)
{
    // No report follows the construction, so the menus must read the player's current tracks by
    // themselves.
    player.sendTracks({{de, en}, {s1}, QString("a1"), QString("s1")});
    TrackMenus *menus = make();
    EXPECT_EQ(entries(menus->audioMenu()), QStringList({"[x] " + de.label(), "[ ] " + en.label()}));
    EXPECT_EQ(entries(menus->subtitleMenu()), QStringList({"[ ] Off", "[x] " + s1.label()}));
}

TEST_F(TrackMenusTest, ChoosingAsksThePlayerAndTheMarksWaitForItsReport)
{
    player.sendTracks({{de, en}, {s1, s2}, QString("a1"), QString("s1")});
    TrackMenus *menus = make();

    // The three choices are made without a report in between. The player must get each of them in
    // this order, while the marks stay at a1 and s1.
    entry(menus->audioMenu(), en.label())->trigger();
    entry(menus->subtitleMenu(), s2.label())->trigger();
    entry(menus->subtitleMenu(), "Off")->trigger();
    h.waitForFrames();
    EXPECT_EQ(*player.calls, QStringList({"setAudioTrack a2", "setSubtitleTrack s2", "setSubtitleTrack -"}))
        << "the off entry switches subtitles off; the sentinel never reaches the player";
    EXPECT_EQ(entries(menus->audioMenu()), QStringList({"[x] " + de.label(), "[ ] " + en.label()}))
        << "nothing changes until the player reports";
    EXPECT_EQ(entries(menus->subtitleMenu()), QStringList({"[ ] Off", "[x] " + s1.label(), "[ ] " + s2.label()}));

    // This report confirms a2 and names no subtitle, so the marks move to the second audio track
    // and to "Off".
    player.sendTracks({{de, en}, {s1, s2}, QString("a2"), {}});
    EXPECT_EQ(entries(menus->audioMenu()), QStringList({"[ ] " + de.label(), "[x] " + en.label()}));
    EXPECT_EQ(entries(menus->subtitleMenu()), QStringList({"[x] Off", "[ ] " + s1.label(), "[ ] " + s2.label()}));
}

TEST_F(TrackMenusTest, ButtonsOpenTheirMenusWithoutBlockingAndEntriesAre48High)
{
    player.sendTracks({{de, en}, {s1}, QString("a1"), {}});
    TrackMenus *menus = make();
    for (QToolButton *button : {menus->audioButton(), menus->subtitleButton()}) {
        // Each button has to be able to take the focus, or it could not be reached without a
        // pointer.
        button->setFocus();
        EXPECT_EQ(h.focusLabel(), button->objectName());
        button->click(); // a nested event loop would not return before the menu closes
        QMenu *menu = button == menus->audioButton() ? menus->audioMenu() : menus->subtitleMenu();
        EXPECT_TRUE(menu->isVisible()) << button->objectName().toStdString();
        for (QAction *action : menu->actions())
            EXPECT_EQ(menu->actionGeometry(action).height(), TrackMenus::kEntryHeight) << action->text().toStdString();
        // Closes the popup so that it does not take the input meant for the next button.
        menu->hide();
    }
}

TEST_F(TrackMenusTest, TheRemotesOkChoosesTheEntryAsReturnDoes)
{
    player.sendTracks({{de, en}, {s1}, QString("a1"), {}});
    TrackMenus *menus = make();
    menus->audioButton()->click();
    // Down is pressed below until the English entry is active. Three presses are enough for two
    // entries even if none is active at first, and the bound ends the loop if the entry is never
    // reached.
    QMenu *menu = menus->audioMenu();
    ASSERT_TRUE(menu->isVisible());
    // An open popup menu gets the keys itself, as the window system hands them to it.
    for (int i = 0; i < 3 && menu->activeAction() != entry(menu, en.label()); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    // Select has to do two things here: trigger the active entry, which is a2, and close the menu.
    QTest::keyClick(menu, Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(*player.calls, QStringList({"setAudioTrack a2"}));
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
