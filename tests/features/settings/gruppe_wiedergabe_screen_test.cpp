/*
 * Runs the playback settings page in a test window and checks its cards, its switches, the pages
 * it opens and the order of focus. The fixture loads the settings, takes a snapshot of them and
 * shows a first page; each test then pushes the group on top of that. Results are read in three
 * places: the settings singleton, the JSON file on disk and the rows of whichever page is on top.
 * A switch is saved asynchronously, so the file is read only after a notice has appeared or by
 * polling.
 */
#include "core/config/app_settings.h"
#include "core/utils/app_paths.h"
#include "features/settings/controls_settings_screen.h"
#include "features/settings/gruppe_wiedergabe_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The playback group over a plain first page; the settings it shows are put back afterwards.
class GruppeWiedergabeTest : public ::testing::Test
{
public:
    // GoogleTest builds a new fixture for each test, so this set-up runs every time. It needs the
    // harness, which as a member exists before the constructor body starts.
    GruppeWiedergabeTest() { einrichten(); }
    explicit GruppeWiedergabeTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~GruppeWiedergabeTest() override
    {
        // Only values in memory are assigned here; nothing is saved. tvMode is not part of the
        // snapshot, so a test that changes it has to reset it itself.
        AppSettings &e = AppSettings::instance();
        e.videoScale = m_vorher.videoScale;
        e.safeFilmDecoder = m_vorher.safeFilmDecoder;
        e.safeLiveDecoder = m_vorher.safeLiveDecoder;
        e.naechsteFolgeAus = m_vorher.naechsteFolgeAus;
        e.introAus = m_vorher.introAus;
        e.bufferAuto = m_vorher.bufferAuto;
        e.bufferSecs = m_vorher.bufferSecs;
        e.autoStartOnBoot = m_vorher.autoStartOnBoot;
        e.autoStartOnWake = m_vorher.autoStartOnWake;
    }

    void einrichten()
    {
        // The settings file of the test's root, so that saves are written; the harness's mode stays.
        const bool tv = AppSettings::instance().tvMode;
        // Loading may replace tvMode with the stored value, hence the copy taken before and
        // written back after.
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        const AppSettings &e = AppSettings::instance();
        // Taken after the load, so the loaded values are the ones restored. The order must match
        // the struct's fields: swapping two neighbouring bools would still compile.
        m_vorher = {e.videoScale, e.safeFilmDecoder, e.safeLiveDecoder, e.naechsteFolgeAus, e.introAus,
                    e.bufferAuto, e.bufferSecs,      e.autoStartOnBoot, e.autoStartOnWake};
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen()
    {
        // The page has to be pushed after a test has set its values, and frames must pass before
        // rows or focus are queried.
        Navigator::instance().push(settingsZielRoute(SettingsZiel::wiedergabe, u"Playback"_s));
        h.waitForFrames();
    }
    // Searches only the page on top, so the same helper finds rows of the controls page once that
    // is open. Without a match it returns null, which callers dereference unchecked.
    SettingsRow *row(const QString &name) { return Navigator::instance().top()->findChild<SettingsRow *>(name); }
    void runterBis(const QString &name)
    {
        // Presses only Down, at most 20 times, and not at all if the row already has the focus.
        // The limit ends the loop when the name is never reached.
        for (int i = 0; i < 20 && h.focusLabel() != name; ++i)
            h.press(Qt::Key_Down);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_EQ(h.focusLabel(), name);
    }
    /// Waits until a switch's save has ended with the notice, which it then takes away.
    bool warteAufHinweis()
    {
        const bool da = QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000);
        // The text is copied before closing so that a test can still compare it. Closing matters
        // too: a notice left open would satisfy the next wait at once, before the next save has
        // ended.
        m_hinweis = Messenger::instance().sichtbarerText();
        Messenger::instance().schliessen();
        return da;
    }
    QJsonObject gespeichert() const
    {
        QFile datei(AppPaths::supportDir() + u"/settings.json"_s);
        // A file that cannot be opened gives an empty object. Its values are undefined and equal
        // neither true nor false, so a poll simply goes on.
        if (!datei.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(datei.readAll()).object();
    }

    ScreenHarness h;
    QString m_hinweis;

private:
    struct
    {
        double videoScale;
        bool safeFilmDecoder, safeLiveDecoder, naechsteFolgeAus, introAus, bufferAuto;
        int bufferSecs;
        bool autoStartOnBoot, autoStartOnWake;
    } m_vorher{};
};

class GruppeWiedergabeScreenTest : public GruppeWiedergabeTest
{};

// Every card shows its stored value; the negative flags are shown as positive switches.
TEST_F(GruppeWiedergabeScreenTest, EachCardShowsItsStoredValue)
{
    // One row per check: a label, the change to make, the card to read and its expected line. The
    // label is printed on failure and also selects the extra switch checks below.
    const struct
    {
        const char *fall;
        std::function<void(AppSettings &)> setzen;
        const char *zeile;
        const char *erwartet;
    } faelle[] = {
        {"defaults", [](AppSettings &) {}, "wiedergabe-steuerung", "Mouse and finger"},
        {"defaults", [](AppSettings &) {}, "wiedergabe-bildgroesse", "Automatic"},
        {"defaults", [](AppSettings &) {}, "wiedergabe-film-pfad",
         "Off — smoothest picture. Switch on if the picture is black despite sound."},
        {"defaults", [](AppSettings &) {}, "wiedergabe-live-pfad",
         "On — helps against a black picture when changing channel, may stutter on weak boxes."},
        {"defaults", [](AppSettings &) {}, "wiedergabe-naechste-folge",
         "Towards the end of the episode the button appears — it only jumps when you press it"},
        {"defaults", [](AppSettings &) {}, "wiedergabe-puffer", "Automatic — the app learns what this line needs"},
        {"defaults", [](AppSettings &) {}, "wiedergabe-intro", "The video plays when the app starts"},
        {"defaults", [](AppSettings &) {}, "wiedergabe-start", "Starts only on request"},
        {"fixed buffer", [](AppSettings &e) { e.bufferAuto = false, e.bufferSecs = 45; }, "wiedergabe-puffer",
         "45 seconds fixed"},
        // Without an autostart entry the flags start nothing on this platform.
        {"start on boot", [](AppSettings &e) { e.autoStartOnBoot = true; }, "wiedergabe-start",
         "Starts only on request"},
        {"start on wake", [](AppSettings &e) { e.autoStartOnWake = true; }, "wiedergabe-start",
         "Starts only on request"},
        {"full size", [](AppSettings &e) { e.videoScale = 1.0; }, "wiedergabe-bildgroesse", "Full"},
        {"75 %", [](AppSettings &e) { e.videoScale = 0.75; }, "wiedergabe-bildgroesse", "75 %"},
        {"50 %", [](AppSettings &e) { e.videoScale = 0.5; }, "wiedergabe-bildgroesse", "50 %"},
        {"0.6 reads as 50 %", [](AppSettings &e) { e.videoScale = 0.6; }, "wiedergabe-bildgroesse", "50 %"},
        {"flags set", [](AppSettings &e) { e.naechsteFolgeAus = true, e.introAus = true; }, "wiedergabe-intro",
         "Off — the app starts directly"},
    };
    AppSettings &e = AppSettings::instance();
    for (const auto &f : faelle) {
        // The singleton keeps what the previous case set, so each case starts from these values.
        // The two decoder flags are not touched by any case and stay as loaded.
        e.videoScale = 0.0;
        e.bufferAuto = true;
        e.autoStartOnBoot = e.autoStartOnWake = false;
        e.naechsteFolgeAus = e.introAus = false;
        f.setzen(e);
        oeffnen();
        EXPECT_EQ(row(QString::fromLatin1(f.zeile))->zeile(), QString::fromUtf8(f.erwartet)) << f.fall;
        // Wrapped in QByteArray to compare the characters; two plain char pointers would compare
        // addresses.
        if (QByteArray(f.fall) == "defaults") {
            EXPECT_FALSE(row(u"wiedergabe-film-pfad"_s)->an());
            EXPECT_TRUE(row(u"wiedergabe-live-pfad"_s)->an());
            EXPECT_TRUE(row(u"wiedergabe-naechste-folge"_s)->an());
            EXPECT_TRUE(row(u"wiedergabe-intro"_s)->an());
        }
        if (QByteArray(f.fall) == "flags set") {
            EXPECT_FALSE(row(u"wiedergabe-naechste-folge"_s)->an());
            EXPECT_FALSE(row(u"wiedergabe-intro"_s)->an());
        }
        // Takes the page away so that the next case builds a new one from its own values.
        Navigator::instance().pop();
    }
}

// A switch stores its value, the negative flags inverted, and tells when it applies.
TEST_F(GruppeWiedergabeScreenTest, TurningTheIntroOffStoresItsFlagAndShowsTheNotice)
{
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "wiedergabe-steuerung");
    runterBis(u"wiedergabe-intro"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(warteAufHinweis());
    EXPECT_TRUE(AppSettings::instance().introAus);
    // Switching off a positive switch stores true: an() goes from true to false while introAus
    // goes from false to true.
    EXPECT_EQ(gespeichert().value(u"introAus"_s), QJsonValue(true));
    EXPECT_FALSE(row(u"wiedergabe-intro"_s)->an());
    EXPECT_EQ(row(u"wiedergabe-intro"_s)->zeile(), "Off — the app starts directly");
    EXPECT_EQ(m_hinweis, "Applies from the next channel you open.");
    EXPECT_EQ(h.focusLabel(), "wiedergabe-intro");

    // Two steps up from the intro card: first the buffer card, then the next-episode card.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "wiedergabe-naechste-folge");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(warteAufHinweis());
    EXPECT_EQ(gespeichert().value(u"naechsteFolgeAus"_s), QJsonValue(true));
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(warteAufHinweis());
    // The decoder flags are stored as shown, not inverted: live starts on and becomes false, film
    // starts off and becomes true.
    EXPECT_EQ(gespeichert().value(u"safeLiveDecoder"_s), QJsonValue(false));
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(warteAufHinweis());
    EXPECT_EQ(gespeichert().value(u"safeFilmDecoder"_s), QJsonValue(true));
    EXPECT_EQ(row(u"wiedergabe-film-pfad"_s)->zeile(),
              "On — helps with films that run with sound but a black picture. May stutter on weak boxes.");
    h.hoverSweep();
    h.savePicture(u"playback_group"_s);
}

// The controls open from the group; TV mode switched there shows on the group's card on return, with the note
// that it applies from the next start.
TEST_F(GruppeWiedergabeScreenTest, TvModeSwitchedInTheControlsShowsOnReturn)
{
    oeffnen();
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(qobject_cast<ControlsSettingsScreen *>(Navigator::instance().top()), nullptr);
    ASSERT_EQ(h.focusLabel(), "steuerung-tv");
    h.press(Qt::Key_Select);
    // Polls the file itself instead of waiting for a notice, as the save is still running after
    // the key press.
    ASSERT_TRUE(QTest::qWaitFor([this] { return gespeichert().value(u"tvMode"_s) == QJsonValue(true); }));
    EXPECT_TRUE(AppSettings::instance().tvMode);
    EXPECT_EQ(gespeichert().value(u"tvMode"_s), QJsonValue(true));
    EXPECT_EQ(row(u"steuerung-tv"_s)->zeile(), "Applies from the next start of the app.");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(row(u"wiedergabe-steuerung"_s)->zeile(), "Remote control (TV mode)");
    EXPECT_EQ(h.focusLabel(), "wiedergabe-steuerung");
    // The snapshot holds no tvMode and this test has stored it as true, so the clean-up needs its
    // own save, awaited before the fixture goes.
    QCoro::waitFor(AppSettings::instance().saveControls(std::nullopt, false));
}

// The cards of later screens open their titled pages.
TEST_F(GruppeWiedergabeScreenTest, TheOtherNavigationCardsOpenTheirPages)
{
    oeffnen();
    for (const auto &[zeile, seite] :
         {std::pair{"wiedergabe-bildgroesse", "videoscale"}, std::pair{"wiedergabe-puffer", "buffer-settings"},
          std::pair{"wiedergabe-start", "autostart-settings"}}) {
        // The pairs follow the cards from top to bottom because the helper only moves down. Focus
        // returns to the opened card, so the searches take one, four and two presses.
        runterBis(QString::fromLatin1(zeile));
        h.press(Qt::Key_Select);
        h.waitForFrames();
        EXPECT_EQ(Navigator::instance().top()->objectName(), QString::fromLatin1(seite));
        h.press(Qt::Key_Escape);
        h.waitForFrames();
        EXPECT_EQ(h.focusLabel(), QString::fromLatin1(zeile));
    }
}

class GruppeWiedergabeTvTest : public GruppeWiedergabeTest
{
public:
    // The mode goes to the harness before the set-up runs, and the set-up keeps it across the
    // load.
    GruppeWiedergabeTvTest() : GruppeWiedergabeTest(ScreenHarness::kTv) {}
};

TEST_F(GruppeWiedergabeTvTest, TheRemoteReachesEveryCard)
{
    oeffnen();
    QStringList besucht{h.focusLabel()};
    // Seven presses plus the starting card give the eight names expected, so a skipped or
    // additional stop changes the list.
    for (int i = 0; i < 7; ++i) {
        h.press(Qt::Key_Down);
        besucht << h.focusLabel();
    }
    EXPECT_EQ(besucht, (QStringList{"wiedergabe-steuerung", "wiedergabe-bildgroesse", "wiedergabe-film-pfad",
                                    "wiedergabe-live-pfad", "wiedergabe-naechste-folge", "wiedergabe-puffer",
                                    "wiedergabe-intro", "wiedergabe-start"}));
    h.savePicture(u"playback_group_tv"_s);
}

} // namespace
