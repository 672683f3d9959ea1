/*
 * Drives the recordings settings screen through key presses in a test window and checks where the
 * chosen folder ends up. A fixture puts the shared settings into a known state, makes real folders
 * under the home folder and opens the screen with either the real write test or one that waits for
 * the test's answer. A choice passes from the screen to the folder picker, back to the screen,
 * through the write test and into the settings. These steps finish at different times, so the
 * tests wait for each before checking the next.
 */
#include "core/config/app_settings.h"
#include "features/settings/directory_browser_screen.h"
#include "features/settings/recordings_settings_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The recordings settings over a plain first page, with no folder chosen; the folder picker walks folders made in
// the test's home folder: ~/Aufnahmen/{Sport, Filme}.
class RecordingsSettingsTest : public ::testing::Test
{
public:
    RecordingsSettingsTest() { einrichten(); }
    explicit RecordingsSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~RecordingsSettingsTest() override
    {
        // A test that stops at a fatal assertion can leave a write test waiting, so it is answered
        // here, while probe and h still exist. The answer false leads to no stored folder.
        probe.answerOpen(false);
        h.waitForFrames();
        // The settings are one instance shared by the whole process, so a folder left here would
        // reach the next test.
        AppSettings::instance().recordingsPath.reset();
    }

    void einrichten()
    {
        // The TV mode in force once the harness is built is kept across load(), which could
        // replace it with a stored value.
        const bool tv = AppSettings::instance().tvMode;
        // Waits until loading is done; a load still running could overwrite the values set below.
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        AppSettings::instance().recordingsPath.reset();
        aufnahmen = qEnvironmentVariable("HOME") + u"/Aufnahmen"_s;
        // mkpath also succeeds for folders that exist, so repeated set-ups work, and a folder
        // removed by an earlier test is made again.
        for (const QString &name : {u"Sport"_s, u"Filme"_s})
            EXPECT_TRUE(QDir().mkpath(aufnahmen + u'/' + name));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // The screen as the settings root opens it, with the real write test.
    void oeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::aufnahmen, u"Recordings"_s));
        h.waitForFrames();
    }
    // The screen with a write test the test answers.
    void oeffnenMitProbe()
    {
        Navigator::instance().push(
            [this](QWidget *parent) { return new RecordingsSettingsScreen(parent, probe.fn()); });
        h.waitForFrames();
    }
    RecordingsSettingsScreen *seite() const
    {
        // Gives null while another page, such as the picker, is on top; zurueckticken() relies on
        // that.
        return qobject_cast<RecordingsSettingsScreen *>(Navigator::instance().top());
    }
    DirectoryBrowserScreen *browser() const
    {
        return qobject_cast<DirectoryBrowserScreen *>(Navigator::instance().top());
    }
    // Goes through seite(), so it may be called only while the recordings screen is on top.
    SettingsRow *row(const QString &name) const { return seite()->findChild<SettingsRow *>(name); }
    // OK on "choose folder", the picker's walk from the home folder into `ordner` below it, and "use this folder".
    void waehle(const QString &ordner)
    {
        // Needs a folder strictly below home and no stored folder, since the picker otherwise
        // starts in the stored one. A failed assertion here leaves only this helper, so callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(h.focusLabel(), "recordings-pick");
        h.press(Qt::Key_Select);
        ASSERT_NE(browser(), nullptr);
        QString weg = qEnvironmentVariable("HOME");
        ASSERT_TRUE(geoeffnet(weg));
        // With home /home/t and ordner /home/t/Aufnahmen/Sport, the parts are Aufnahmen and Sport,
        // and weg grows to /home/t/Aufnahmen, then to /home/t/Aufnahmen/Sport.
        for (const QString &teil : ordner.mid(weg.size() + 1).split(u'/')) {
            weg += u'/' + teil;
            // A folder row's focus label is its full path. The limit of 12 presses ends the search
            // when the folder is not listed, and the assertion below then fails.
            for (int i = 0; i < 12 && h.focusLabel() != weg; ++i)
                h.press(Qt::Key_Down);
            ASSERT_EQ(h.focusLabel(), weg);
            h.press(Qt::Key_Select);
            ASSERT_TRUE(geoeffnet(weg));
        }
        ASSERT_EQ(h.focusLabel(), "ordner-nehmen");
        h.press(Qt::Key_Select);
        h.waitForFrames();
    }
    bool geoeffnet(const QString &ordner)
    {
        // browser() is checked first because the picker may not be on top yet. The frames
        // afterwards let the focus settle before the caller presses a key.
        const bool da = QTest::qWaitFor([&] { return browser() && browser()->offen() == ordner; }, 10'000);
        h.waitForFrames();
        return da;
    }
    bool zurueckticken()
    {
        const bool da = QTest::qWaitFor([this] { return seite() != nullptr; }, 10'000);
        h.waitForFrames();
        return da;
    }
    // Asks for visibility relative to the screen, so the answer does not depend on whether the
    // window itself is shown.
    bool resetSichtbar() const { return row(u"recordings-reset"_s)->isVisibleTo(seite()); }

    ScreenHarness h;
    QString aufnahmen;
    // Holds each write test open: asked lists the folders in call order, and answer(0, ...)
    // settles the first.
    GatedCalls<QString, bool> probe;
};

class RecordingsSettingsScreenTest : public RecordingsSettingsTest
{};

class RecordingsSettingsTvTest : public RecordingsSettingsTest
{
public:
    RecordingsSettingsTvTest() : RecordingsSettingsTest(ScreenHarness::kTv) {}
};

// By the remote: the default folder, a pick that is written to at once, the reset row that comes with it and goes
// again after a reset, and the next pick that brings it back.
TEST_F(RecordingsSettingsTvTest, APickedFolderIsTestedStoredAndResetByTheRemote)
{
    oeffnen();
    ASSERT_NE(seite(), nullptr);
    EXPECT_EQ(seite()->title(), "Recordings");
    EXPECT_EQ(row(u"recordings-current"_s)->text(), "Current storage location");
    EXPECT_EQ(row(u"recordings-current"_s)->zeile(), "Default (Downloads/IPTV-Aufnahmen)");
    EXPECT_FALSE(resetSichtbar());
    EXPECT_EQ(h.focusLabel(), "recordings-pick");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "recordings-pick") << "the information row takes no focus";
    h.savePicture(u"recordings_settings_tv"_s);

    ASSERT_NO_FATAL_FAILURE(waehle(aufnahmen + u"/Sport"_s));
    ASSERT_TRUE(zurueckticken());
    // The screen is back on top before the write test has finished, so the result needs its own
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return resetSichtbar(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().recordingsPath, aufnahmen + u"/Sport"_s);
    EXPECT_EQ(row(u"recordings-current"_s)->zeile(), aufnahmen + u"/Sport"_s);
    // Hidden entries count too, so a leftover probe file with a leading dot would also fail this.
    EXPECT_TRUE(QDir(aufnahmen + u"/Sport"_s).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the probe file is gone";
    h.savePicture(u"recordings_settings_chosen_tv"_s);

    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "recordings-reset");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !resetSichtbar(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().recordingsPath, std::nullopt);
    EXPECT_EQ(row(u"recordings-current"_s)->zeile(), "Default (Downloads/IPTV-Aufnahmen)");
    h.waitForFrames();
    // The reset row held the focus when it disappeared, so the focus has to move to a row that
    // remains.
    EXPECT_EQ(h.focusLabel(), "recordings-pick");

    // Works from the home folder again because the reset cleared the stored path.
    ASSERT_NO_FATAL_FAILURE(waehle(aufnahmen));
    ASSERT_TRUE(zurueckticken());
    ASSERT_TRUE(QTest::qWaitFor([this] { return resetSichtbar(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().recordingsPath, aufnahmen);
}

// A folder that went away between listing and choosing is made by the write test and taken.
TEST_F(RecordingsSettingsScreenTest, AChosenFolderThatIsGoneIsCreatedByTheWriteTest)
{
    oeffnen();
    h.hoverSweep();
    h.savePicture(u"recordings_settings"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(qEnvironmentVariable("HOME")));
    // The focus starts on "use this folder"; the next row leads to the parent folder, and the
    // subfolders follow. Two presses therefore reach Aufnahmen as long as it is the first folder
    // listed in home.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), aufnahmen);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(aufnahmen));
    // Removed while the picker still shows it, so the choice below names a path that no longer
    // exists.
    ASSERT_TRUE(QDir(aufnahmen).removeRecursively());
    ASSERT_EQ(h.focusLabel(), "ordner-nehmen");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(zurueckticken());
    // The path must hold a value before the next line dereferences it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return AppSettings::instance().recordingsPath.has_value(); }, 10'000));
    EXPECT_EQ(*AppSettings::instance().recordingsPath, aufnahmen);
    EXPECT_TRUE(QFileInfo(aufnahmen).isDir());
}

// Back from the picker: no write test, nothing stored, no dialog.
TEST_F(RecordingsSettingsScreenTest, LeavingThePickerByBackStoresNothing)
{
    oeffnenMitProbe();
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(qEnvironmentVariable("HOME")));
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(zurueckticken());
    EXPECT_TRUE(probe.asked.isEmpty());
    EXPECT_EQ(AppSettings::instance().recordingsPath, std::nullopt);
    EXPECT_EQ(seite()->findChild<QWidget *>(u"recordings-not-writable"_s), nullptr);
    EXPECT_EQ(h.focusLabel(), "recordings-pick");
}

// A folder that cannot be written to is refused with the log line and the dialog; the folder stays as it was.
TEST_F(RecordingsSettingsScreenTest, AFolderThatCannotBeWrittenIsRefusedWithTheDialog)
{
    // Set before the screen opens, so that the screen and the picker both start from this folder.
    AppSettings::instance().recordingsPath = aufnahmen + u"/Filme"_s;
    oeffnenMitProbe();
    ASSERT_TRUE(resetSichtbar());
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(aufnahmen + u"/Filme"_s)) << "the picker starts in the folder shown";
    // One row below "use this folder" is the way to the parent, here from Filme up to Aufnahmen.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(aufnahmen));
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "ordner-nehmen");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(zurueckticken());
    ASSERT_EQ(probe.asked, QStringList{aufnahmen});
    probe.answer(0, false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == "recordings-not-writable-ok"; }, 10'000));
    EXPECT_EQ(seite()->window()->findChild<QLabel *>(u"tafel-titel"_s)->text(), "This folder cannot be written to");
    // Checks just the first line with the refused path; the wording after the line break may
    // change freely.
    EXPECT_TRUE(seite()
                    ->window()
                    ->findChild<QLabel *>(u"recordings-not-writable-text"_s)
                    ->text()
                    .startsWith(u"The app just tried it: "_s + aufnahmen + u"\n"_s));
    EXPECT_TRUE(h.logLines().contains(u"AUFNAHMEORT ABGELEHNT (nicht beschreibbar): "_s + aufnahmen));
    h.hoverSweep();
    h.savePicture(u"recordings_not_writable"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(seite()->window()->findChild<QWidget *>(u"recordings-not-writable"_s), nullptr);
    EXPECT_EQ(AppSettings::instance().recordingsPath, aufnahmen + u"/Filme"_s);
    EXPECT_EQ(row(u"recordings-current"_s)->zeile(), aufnahmen + u"/Filme"_s);
}

// The screen closed while the write test runs stores nothing, even when the folder turns out writable.
TEST_F(RecordingsSettingsScreenTest, AScreenClosedDuringTheWriteTestStoresNothing)
{
    oeffnenMitProbe();
    h.press(Qt::Key_Select);
    ASSERT_TRUE(geoeffnet(qEnvironmentVariable("HOME")));
    // Takes the home folder itself, as "use this folder" has the focus when a folder opens.
    h.press(Qt::Key_Select);
    ASSERT_TRUE(zurueckticken());
    ASSERT_EQ(probe.asked.size(), 1);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    // Depth 1 means that just the plain first page is left, so the screen is gone before the
    // answer arrives.
    ASSERT_EQ(Navigator::instance().depth(), 1);
    // Answers true because false would store nothing even with the screen open and so would prove
    // nothing.
    probe.answer(0, true);
    // Gives whatever still waits on the answer time to run before the setting is checked.
    h.waitForFrames();
    EXPECT_EQ(AppSettings::instance().recordingsPath, std::nullopt);
}

} // namespace
