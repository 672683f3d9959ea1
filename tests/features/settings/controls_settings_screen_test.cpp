#include "core/config/app_settings.h"
#include "core/config/key_bindings.h"
#include "core/utils/key_codes.h"
#include "features/settings/controls_settings_screen.h"
#include "features/settings/settings_row.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The controls over a plain first page, on an empty key map that is emptied again afterwards.
class ControlsSettingsTest : public ::testing::Test
{
public:
    ControlsSettingsTest() { einrichten(); }
    explicit ControlsSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~ControlsSettingsTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        AppSettings::instance().keymap.clear();
    }
    void einrichten()
    {
        AppSettings::instance().keymap.clear();
        // The settings file of the test's root, so that saves are written; the harness's mode stays.
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen()
    {
        Navigator::instance().push([](QWidget *parent) { return new ControlsSettingsScreen(parent); });
        h.waitForFrames();
        m_zeilenNummer = zeilenNummer();
    }
    QWidget *seite() const { return Navigator::instance().top(); }
    SettingsRow *row(const QString &name) const { return seite()->findChild<SettingsRow *>(name); }
    QDialog *fang()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(u"tasten-fang"_s))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    /// From the top of the page down to `name`; a row's reset button beside it counts as its row.
    void runterBis(const QString &name)
    {
        for (int i = 0; i < 12 && h.focusLabel() != u"steuerung-tv"_s; ++i)
            h.press(Qt::Key_Up);
        for (int i = 0; i < 20 && h.focusLabel() != name; ++i) {
            if (h.focusLabel() == name + u"-zuruecksetzen"_s)
                h.press(Qt::Key_Left);
            else
                h.press(Qt::Key_Down);
        }
        ASSERT_EQ(h.focusLabel(), name);
    }
    /// OK on the row of `action`, then `key` in the dialog.
    void lernen(const char *action, int key)
    {
        runterBis(u"taste-"_s + QString::fromLatin1(action));
        h.press(Qt::Key_Select);
        h.release(Qt::Key_Select);
        ASSERT_NE(fang(), nullptr);
        ASSERT_EQ(h.focusLabel(), "tasten-fang-prompt");
        h.press(key);
        h.release(key);
        h.waitForFrames();
        EXPECT_EQ(fang(), nullptr) << "the first key closes the dialog";
        ASSERT_TRUE(gespeichert());
    }
    /// Waits until the page's save has ended and its rows are drawn anew: the save runs through the settings'
    /// writer, which is not done within a frame.
    bool gespeichert()
    {
        const bool fertig = QTest::qWaitFor(
            [this] {
                return zeilenNummer() != m_zeilenNummer && QApplication::focusWidget() &&
                       seite()->isAncestorOf(QApplication::focusWidget());
            },
            10'000);
        m_zeilenNummer = zeilenNummer();
        h.waitForFrames();
        return fertig;
    }
    /// Which drawing of the rows is shown.
    quintptr zeilenNummer() const { return quintptr(row(u"taste-playPause"_s)); }
    KeyMap karte() const { return AppSettings::instance().keymap; }
    static int id(int qtKey) { return logicalKeyFromQt(qtKey); }

    ScreenHarness h;
    quintptr m_zeilenNummer = 0;
};

class ControlsSettingsScreenTest : public ControlsSettingsTest
{};

// A key learned for one action and then for another moves: the first falls back to its default keys.
TEST_F(ControlsSettingsScreenTest, ALearnedKeyMovesFromAnotherActionWhichFallsBackToItsDefault)
{
    oeffnen();
    EXPECT_EQ(seite()->findChild<QLabel *>(u"controls-settings-title"_s)->text(), "Controls");
    EXPECT_FALSE(seite()->findChild<QPushButton *>(u"tasten-alle-zuruecksetzen"_s)->isVisible())
        << "nothing learned, nothing to reset";
    const QString vorgabe = row(u"taste-playPause"_s)->zeile();
    EXPECT_EQ(vorgabe, u"Default: "_s + KeyBindings::defaultLabelFor(PlayerAction::playPause));

    ASSERT_NO_FATAL_FAILURE(lernen("playPause", Qt::Key_F5));
    EXPECT_EQ(karte(), (KeyMap{{u"playPause"_s, id(Qt::Key_F5)}}));
    const QString f5 = KeyBindings::labelForKeyId(id(Qt::Key_F5));
    EXPECT_EQ(row(u"taste-playPause"_s)->zeile(), u"Learned: "_s + f5);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), u"\"Play / pause\" is now on: "_s + f5);
    EXPECT_TRUE(seite()->findChild<QPushButton *>(u"tasten-alle-zuruecksetzen"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), "taste-playPause");

    ASSERT_NO_FATAL_FAILURE(lernen("seekBack", Qt::Key_F5));
    EXPECT_EQ(karte(), (KeyMap{{u"seekBack"_s, id(Qt::Key_F5)}}));
    EXPECT_EQ(row(u"taste-playPause"_s)->zeile(), vorgabe);
    EXPECT_EQ(row(u"taste-seekBack"_s)->zeile(), u"Learned: "_s + f5);
}

// Every key counts in the dialog, Escape and Back too; a held key learns once; only Cancel or a click beside the panel
// leave without a key.
TEST_F(ControlsSettingsScreenTest, EscapeIsLearnedAHeldKeyLearnsOnceAndOnlyCancelLeavesWithoutAKey)
{
    oeffnen();
    ASSERT_NO_FATAL_FAILURE(lernen("exitFullscreen", Qt::Key_Escape));
    EXPECT_EQ(karte(), (KeyMap{{u"exitFullscreen"_s, id(Qt::Key_Escape)}}));
    EXPECT_EQ(seite()->objectName(), "controls-settings") << "Escape went to the dialog, not to the page";

    runterBis(u"taste-showControls"_s);
    h.press(Qt::Key_Select);
    ASSERT_NE(fang(), nullptr);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up, true);
    h.press(Qt::Key_Up, true);
    h.release(Qt::Key_Up);
    ASSERT_TRUE(gespeichert());
    EXPECT_EQ(karte(), (KeyMap{{u"exitFullscreen"_s, id(Qt::Key_Escape)}, {u"showControls"_s, id(Qt::Key_Up)}}));
    EXPECT_EQ(h.focusLabel(), "taste-showControls") << "the repeats of the held key moved nothing";

    h.press(Qt::Key_Select);
    ASSERT_NE(fang(), nullptr);
    fang()->findChild<QPushButton *>(u"tasten-fang-abbrechen"_s)->click();
    h.waitForFrames();
    EXPECT_EQ(fang(), nullptr);
    h.press(Qt::Key_Select);
    ASSERT_NE(fang(), nullptr);
    QTest::mouseClick(fang(), Qt::LeftButton, {}, QPoint(2, 2));
    h.waitForFrames();
    EXPECT_EQ(fang(), nullptr) << "a click beside the panel";
    EXPECT_EQ(karte().size(), 2) << "neither learned anything";
}

// The reset button of a learned row removes its key; "Reset all" empties the map and goes.
TEST_F(ControlsSettingsScreenTest, ResetButtonsRemoveOneOrEveryLearnedKey)
{
    AppSettings::instance().keymap = {{u"playPause"_s, id(Qt::Key_F5)}, {u"seekForward"_s, id(Qt::Key_F6)}};
    oeffnen();
    EXPECT_EQ(seite()->findChild<QToolButton *>(u"taste-seekBack-zuruecksetzen"_s), nullptr);
    QToolButton *eins = seite()->findChild<QToolButton *>(u"taste-playPause-zuruecksetzen"_s);
    ASSERT_NE(eins, nullptr);
    EXPECT_EQ(eins->toolTip(), "Back to default");
    runterBis(u"taste-playPause"_s);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "taste-playPause-zuruecksetzen");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gespeichert());
    EXPECT_EQ(karte(), (KeyMap{{u"seekForward"_s, id(Qt::Key_F6)}}));
    EXPECT_EQ(h.focusLabel(), "taste-playPause") << "the row takes the focus of its gone button";

    runterBis(u"tasten-alle-zuruecksetzen"_s);
    h.hoverSweep();
    h.savePicture(u"controls_settings"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gespeichert());
    EXPECT_TRUE(karte().isEmpty());
    EXPECT_FALSE(seite()->findChild<QPushButton *>(u"tasten-alle-zuruecksetzen"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), "taste-playPause");
}

class ControlsSettingsTvTest : public ControlsSettingsTest
{
public:
    ControlsSettingsTvTest() : ControlsSettingsTest(ScreenHarness::kTv) {}
};

TEST_F(ControlsSettingsTvTest, TheRemoteLearnsAKeyFromTheDialog)
{
    AppSettings::instance().keymap = {{u"seekForward"_s, id(Qt::Key_F6)}};
    oeffnen();
    EXPECT_TRUE(row(u"steuerung-tv"_s)->an());
    h.savePicture(u"controls_settings_tv"_s);
    runterBis(u"taste-seekBack"_s);
    h.press(Qt::Key_Select);
    h.release(Qt::Key_Select);
    ASSERT_NE(fang(), nullptr);
    EXPECT_EQ(h.focusLabel(), "tasten-fang-prompt");
    h.savePicture(u"key_capture_tv"_s);
    h.press(Qt::Key_Back);
    h.waitForFrames();
    EXPECT_EQ(fang(), nullptr);
    ASSERT_TRUE(gespeichert());
    EXPECT_EQ(karte(), (KeyMap{{u"seekForward"_s, id(Qt::Key_F6)}, {u"seekBack"_s, id(Qt::Key_Back)}}));
}

} // namespace
