/*
 * Takes the radio switch of a settings page from key press to stored file. The fixture loads the
 * shared settings, shows an empty first page and lets the test push the page under test over it.
 * The test then goes through a stored change, a failed one and a reopening, each part starting
 * from the state the last one left.
 */
#include "core/config/app_settings.h"
#include "core/utils/app_paths.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/failing_file_calls.h"
#include "support/screen_harness.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class ExtraInhalteScreenTest : public ::testing::Test
{
public:
    ExtraInhalteScreenTest()
    {
        // Loading comes first, because a load after the assignment could replace the starting
        // value.
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().radio = true;
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // The settings object outlives the fixture and the test ends with radio off, so later tests
    // would otherwise inherit that.
    ~ExtraInhalteScreenTest() override { AppSettings::instance().radio = true; }

    void oeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::extras, u"Extra content"_s));
        h.waitForFrames();
    }
    // Searches the top page on each call, since the test closes the page and opens it again, which
    // would leave a kept pointer stale.
    SettingsRow *radio() const
    {
        return Navigator::instance().top()->findChild<SettingsRow *>(u"extra-inhalte-radio"_s);
    }
    // An unopenable file gives an empty string, so a caller that polls just tries again.
    QString datei() const
    {
        QFile f(AppPaths::supportDir() + u"/settings.json"_s);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ScreenHarness h;
};

// OK switches radio off and stores it with a new revision; a save that fails keeps the switch as it was and says
// so; opened again the page shows the stored value.
TEST_F(ExtraInhalteScreenTest, TheSwitchStoresRadioAndAFailedSaveKeepsWhatWasShown)
{
    oeffnen();
    EXPECT_EQ(qobject_cast<QWidget *>(Navigator::instance().top())->objectName(), "extra-inhalte");
    EXPECT_EQ(Navigator::instance().top()->findChild<QLabel *>(u"extra-inhalte-intro"_s)->text(),
              "These sections belong to no playlist and run without an account. Ones you switch off disappear from "
              "“More”.");
    EXPECT_EQ(h.focusLabel(), "extra-inhalte-radio");
    EXPECT_EQ(radio()->text(), "Radio");
    EXPECT_EQ(radio()->zeile(), "Free radio stations with track info — shown.");
    EXPECT_TRUE(radio()->an());
    h.hoverSweep();
    h.savePicture(u"extra_contents"_s);

    const int revision = AppSettings::instance().revision.value();
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !radio()->an(); }, 10'000));
    EXPECT_FALSE(AppSettings::instance().radio);
    EXPECT_GT(AppSettings::instance().revision.value(), revision);
    EXPECT_EQ(radio()->zeile(), "Hidden.");
    // The row and the value in memory do not prove the write, so the file is polled too, before
    // file calls start to fail below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return datei().contains(u"\"radio\":false"_s); }, 10'000));

    {
        FailingFileCalls kaputt;
        h.press(Qt::Key_Select);
        // The row reads off before the press and after the failure alike, so the message is what
        // marks the end of the save.
        ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
        EXPECT_EQ(Messenger::instance().sichtbarerText(), "The change could not be saved — nothing was stored.");
        EXPECT_FALSE(radio()->an());
        EXPECT_FALSE(AppSettings::instance().radio);
        EXPECT_EQ(radio()->zeile(), "Hidden.");
        Messenger::instance().schliessen();
    }

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    oeffnen();
    EXPECT_FALSE(radio()->an());
    EXPECT_EQ(radio()->zeile(), "Hidden.");
}

} // namespace
