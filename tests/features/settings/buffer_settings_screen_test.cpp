/*
 * Opens the buffer page through the navigator and compares what its widgets show with what the
 * settings singleton holds. A test sets the stored values, pushes the page, finds the widgets by
 * object name and works them by calls or remote keys. Saving runs asynchronously, so a changed
 * value is awaited rather than read at once. The settings object outlives each test, which is why
 * the fixture puts its buffer fields back at the end. The revision counter serves as the witness
 * that nothing was stored or announced.
 */
#include "core/config/app_settings.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "features/settings/buffer_settings_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/schiebe_regler.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_player_api.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class BufferSettingsTest : public ::testing::Test
{
public:
    BufferSettingsTest() { einrichten(); }
    explicit BufferSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Frames run first so that work still pending in the page is done before the fields go back to
    // automatic, 30 seconds and nothing learned. In the other order, late work could overwrite the
    // reset and reach the next test.
    ~BufferSettingsTest() override
    {
        h.waitForFrames();
        AppSettings &e = AppSettings::instance();
        e.bufferAuto = true;
        e.bufferSecs = 30;
        e.bufferLearnedLive = e.bufferLearnedVod = 0;
    }
    void einrichten()
    {
        // The harness has set the mode by now, and loading the settings file may replace it. It is
        // kept across the load so that the television fixture stays in television mode.
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen(bool automatisch, int sekunden)
    {
        // Both fields are set before the push, because the page has to find them when it is built.
        // Assigning them directly leaves the revision alone, so a test can compare it before and
        // after opening.
        AppSettings::instance().bufferAuto = automatisch;
        AppSettings::instance().bufferSecs = sekunden;
        Navigator::instance().push(settingsZielRoute(SettingsZiel::puffer, u"Buffer"_s));
        h.waitForFrames();
    }
    QWidget *seite() const { return Navigator::instance().top(); }
    // The name must belong to a label on the page now on top; the result of the search is used
    // without a null check.
    QString text(const QString &name) const { return seite()->findChild<QLabel *>(name)->text(); }
    // Visibility is asked relative to the page, so a row hidden by the page counts as hidden
    // whatever the state of the window around it.
    bool sichtbar(const QString &name) const { return seite()->findChild<QWidget *>(name)->isVisibleTo(seite()); }
    SchiebeRegler *regler() const { return seite()->findChild<SchiebeRegler *>(u"buffer-slider"_s); }
    QList<int> gewaehlteChips() const
    {
        // Collects every selected chip instead of stopping at the first, so two chips selected at
        // once would fail the comparison with a list of one.
        QList<int> out;
        for (const int wert : BufferSettingsScreen::kChips)
            if (seite()->findChild<AuswahlChip *>(u"buffer-chip-%1"_s.arg(wert))->gewaehlt())
                out << wert;
        return out;
    }
    // Waits until the stored seconds are `sekunden`.
    bool gespeichert(int sekunden)
    {
        // The wait keeps the event loop running, which the save needs to finish. After ten seconds
        // it gives up and returns false, so callers assert on it.
        return QTest::qWaitFor([&] { return AppSettings::instance().bufferSecs == sekunden; }, 10'000);
    }

    ScreenHarness h;
};

class BufferSettingsScreenTest : public BufferSettingsTest
{};

class BufferSettingsTvTest : public BufferSettingsTest
{
public:
    BufferSettingsTvTest() : BufferSettingsTest(ScreenHarness::kTv) {}
};

// A stored value shows its number and hint; one outside the slider's range puts it at its end and selects no chip;
// opening stores nothing.
TEST_F(BufferSettingsScreenTest, AFixedValueShowsItsNumberHintSliderAndChipAsStored)
{
    // The pairs 6 and 7, 15 and 16, 35 and 36 sit on both sides of a change of hint. The slider
    // runs from 4 to 60: a stored 3 stands at 4 and a stored 90 at 60, while the heading still
    // reads 3 or 90.
    const struct
    {
        int sekunden;
        const char *hinweis;
        int regler;
        QList<int> chips;
    } faelle[] = {
        {3, "Very tight", 4, {}},   {6, "Very tight", 6, {}},     {7, "Balanced", 7, {}},
        {15, "Balanced", 15, {}},   {16, "Calm picture", 16, {}}, {35, "Calm picture", 35, {}},
        {36, "Very large", 36, {}}, {90, "Very large", 60, {}},   {45, "Very large", 45, {45}},
    };
    for (const auto &f : faelle) {
        const int revision = AppSettings::instance().revision.value();
        // Nothing is popped between the cases; each pass puts a new page on top, and the helpers
        // read the top one.
        oeffnen(false, f.sekunden);
        EXPECT_EQ(text(u"buffer-amount"_s), u"Reserve: %1 seconds"_s.arg(f.sekunden));
        EXPECT_TRUE(text(u"buffer-hint"_s).startsWith(QString::fromLatin1(f.hinweis))) << f.sekunden;
        EXPECT_EQ(regler()->value(), f.regler) << f.sekunden;
        EXPECT_EQ(gewaehlteChips(), f.chips) << f.sekunden;
        EXPECT_FALSE(sichtbar(u"buffer-learned"_s));
        EXPECT_EQ(AppSettings::instance().revision.value(), revision) << "nothing stored on opening";
        // With a stored 3 the slider stands at 4, so this would catch a page that writes the
        // slider's clamped position back.
        EXPECT_EQ(AppSettings::instance().bufferSecs, f.sekunden);
    }
    h.hoverSweep();
    h.savePicture(u"buffer_settings"_s);
}

// A drag moves heading and hint but stores nothing until the handle is let go; the switch stores the seconds
// unchanged both ways.
TEST_F(BufferSettingsScreenTest, ADragStoresOnlyAtItsEndAndTheSwitchKeepsTheSeconds)
{
    oeffnen(false, 3);
    const int revision = AppSettings::instance().revision.value();
    // Marking the handle as held makes the next value change part of a drag. Heading, hint and
    // chip follow to 20 while the stored value is still 3; letting go is what stores it.
    regler()->setSliderDown(true);
    regler()->setValue(20);
    h.waitForFrames();
    EXPECT_EQ(text(u"buffer-amount"_s), "Reserve: 20 seconds");
    EXPECT_TRUE(text(u"buffer-hint"_s).startsWith("Calm picture"));
    EXPECT_EQ(gewaehlteChips(), QList<int>{20});
    EXPECT_EQ(AppSettings::instance().revision.value(), revision);
    EXPECT_EQ(AppSettings::instance().bufferSecs, 3);
    regler()->setSliderDown(false);
    ASSERT_TRUE(gespeichert(20));

    seite()->findChild<SettingsRow *>(u"buffer-auto"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().bufferAuto; }, 10'000));
    EXPECT_EQ(AppSettings::instance().bufferSecs, 20);
    // The learned rows and the slider take turns: the switch shows one and hides the other.
    EXPECT_TRUE(sichtbar(u"buffer-learned"_s));
    EXPECT_FALSE(sichtbar(u"buffer-slider"_s));
    seite()->findChild<SettingsRow *>(u"buffer-auto"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !AppSettings::instance().bufferAuto; }, 10'000));
    EXPECT_EQ(AppSettings::instance().bufferSecs, 20);
}

// Nothing learned reads the starting value of 30 in both rows; a learned value reads in seconds until it is
// discarded.
TEST_F(BufferSettingsScreenTest, TheLearnedRowsShowTheStartingValueAgainAfterTheReset)
{
    oeffnen(true, 30);
    EXPECT_EQ(text(u"buffer-live"_s), "30 s (starting value)");
    EXPECT_EQ(text(u"buffer-vod"_s), "30 s (starting value)");
    // The first page is closed before 12 is set, so the second one is built with a learned value.
    // A learned 0 stands for nothing learned.
    Navigator::instance().pop();
    AppSettings::instance().bufferLearnedLive = 12;
    oeffnen(true, 30);
    EXPECT_EQ(text(u"buffer-live"_s), "12 s");
    seite()->findChild<QWidget *>(u"buffer-reset"_s)->setFocus();
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"buffer-live"_s) == "30 s (starting value)"; }, 10'000));
    EXPECT_EQ(AppSettings::instance().bufferLearnedLive, 0);
}

// By the remote: the slider steps by one with left and right and stores each step, up and down move the focus,
// a chip stores its value, and past the last control the list starts again.
TEST_F(BufferSettingsTvTest, TheRemoteStepsTheSliderAndPicksAChip)
{
    oeffnen(false, 45);
    EXPECT_EQ(h.focusLabel(), "buffer-auto");
    h.savePicture(u"buffer_settings_tv"_s);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "buffer-slider");
    h.press(Qt::Key_Right);
    ASSERT_TRUE(gespeichert(46));
    // A repeat of a held key and a plain press count one second each: 46 goes to 45 and then 44.
    // The wait is for the final value.
    h.press(Qt::Key_Left, true);
    h.press(Qt::Key_Left, false);
    ASSERT_TRUE(gespeichert(44));
    EXPECT_EQ(text(u"buffer-amount"_s), "Reserve: 44 seconds");
    EXPECT_EQ(h.focusLabel(), "buffer-slider");
    h.press(Qt::Key_Down);
    EXPECT_TRUE(h.focusLabel().startsWith("buffer-chip-")) << h.focusLabel().toStdString();
    // Down may land on any chip, so the walk goes left to a known one. It also ends when a press
    // returns false, and the assertion after it tells the two ends apart.
    while (h.focusLabel() != u"buffer-chip-5"_s && h.press(Qt::Key_Left)) {
    }
    ASSERT_EQ(h.focusLabel(), "buffer-chip-5");
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "buffer-chip-20");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gespeichert(20));
    EXPECT_EQ(gewaehlteChips(), QList<int>{20});
    EXPECT_EQ(regler()->value(), 20);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "buffer-auto") << "below the last row the list starts again";
    h.press(Qt::Key_Up);
    EXPECT_NE(h.focusLabel(), "buffer-slider") << "above the first control the list is left";
}

// The slider is read when a player starts: moving it, held down or step by step, asks the provider for nothing
// and leaves the film and series lists as they were fetched.
TEST_F(BufferSettingsTvTest, MovingTheSliderAsksTheProviderForNothing)
{
    FakePlayerApi api;
    ASSERT_TRUE(api.start());
    api.answer(QString(), R"({"user_info":{"auth":1,"status":"Active"}})");
    api.answer(u"get_vod_streams"_s, R"([{"stream_id":"5","name":"Film 5"}])");
    api.answer(u"get_series"_s, R"([{"series_id":"7","name":"Serie 7"}])");
    AppSettings &s = AppSettings::instance();
    // The fixture's end resets the buffer fields alone, so the account fields are kept here and
    // put back at the end of the test.
    const QString host = s.xtreamHost;
    const SealedValue user = s.xtreamUsername;
    const SealedValue password = s.xtreamPassword;
    s.xtreamHost = api.baseUrl();
    s.xtreamUsername = u"user"_s;
    s.xtreamPassword = u"pw"_s;
    // The account was assigned directly, so the revision is raised by hand to announce it. The
    // value compared later is read after this.
    s.revision.set(s.revision.value() + 1);
    AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    const auto listenHolen = [] {
        EXPECT_EQ(QCoro::waitFor(VodLibrary::instance().get()).value.size(), 1);
        EXPECT_EQ(QCoro::waitFor(SeriesLibrary::instance().get()).value.size(), 1);
    };
    listenHolen();
    // Counted after the first fetch, so the later comparison covers just the requests made since
    // then.
    const qsizetype anfragen = api.actions().size();
    const int revision = s.revision.value();

    oeffnen(false, 45);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "buffer-slider");
    for (int i = 0; i < 10; ++i)
        h.press(Qt::Key_Left);
    ASSERT_TRUE(gespeichert(35));
    // The ten single presses led from 45 to 35. Twenty repeats take it to 15, and the plain press
    // after them to 14.
    for (int i = 0; i < 20; ++i)
        h.press(Qt::Key_Left, true);
    h.press(Qt::Key_Left, false);
    ASSERT_TRUE(gespeichert(14));
    h.waitForFrames();
    // Fetching again is what makes the count meaningful: had the slider made the lists stale, this
    // would send new requests.
    listenHolen();
    EXPECT_EQ(api.actions().size(), anfragen) << api.actions().join(u',').toStdString();
    EXPECT_EQ(s.revision.value(), revision);

    s.xtreamHost = host;
    s.xtreamUsername = user;
    s.xtreamPassword = password;
    s.revision.set(s.revision.value() + 1);
}

} // namespace
