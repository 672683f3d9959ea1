/*
 * Tests the picture-size settings page, opened through its settings route, against the AppSettings
 * singleton. Tests that need a certain state write the stored scale and the learned rates first
 * and push the page afterwards, then read the result from the page on top of the Navigator. A base
 * fixture loads and resets the shared settings, and two thin fixtures choose between the default
 * harness and the television one driven by remote keys.
 */
#include "core/config/app_settings.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/settings/video_scale_screen.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class VideoScaleTest : public ::testing::Test
{
public:
    VideoScaleTest() { einrichten(); }
    // The harness is a member, so it is built before the constructor body runs; einrichten() needs
    // it to show the app root.
    explicit VideoScaleTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~VideoScaleTest() override
    {
        // The settings singleton outlives the fixture, so a scale or rate left here would leak
        // into the next test.
        AppSettings::instance().videoScale = 0.0;
        AppSettings::instance().learnedPixelRates.clear();
    }
    void einrichten()
    {
        // The television mode in force before the load is put back after it, so that loaded
        // settings cannot change the mode a test runs in.
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::bildgroesse, u"Picture size"_s));
        h.waitForFrames();
    }
    SettingsRow *karte(const char *name) const
    {
        return Navigator::instance().top()->findChild<SettingsRow *>(QString::fromLatin1(name));
    }
    QString messung() const
    {
        const auto *label = Navigator::instance().top()->findChild<QLabel *>(u"videoscale-messung"_s);
        return label->isVisibleTo(Navigator::instance().top()) ? label->text() : QString();
    }

    ScreenHarness h;
};

class VideoScaleScreenTest : public VideoScaleTest
{};

class VideoScaleTvTest : public VideoScaleTest
{
public:
    VideoScaleTvTest() : VideoScaleTest(ScreenHarness::kTv) {}
};

// The measured rates show only in automatic mode and only those learned; halves round away from zero.
TEST_F(VideoScaleScreenTest, TheMeasurementShowsTheLearnedRatesInAutomaticModeOnly)
{
    const QString hinweis = u"The measurement shows what this device handled without stuttering."_s;
    // 62'208'000 is 1920 × 1080 × 30, hence 62 Mpixel/s and 30 frames at 1080p; 2'500'000 is 2.5
    // Mpixel/s and shows as 3.
    const struct
    {
        const char *fall;
        double skala;
        double kopie;
        double direkt;
        QStringList zeilen; // the first words of each line
    } faelle[] = {
        {"nothing learned", 0.0, 0, 0, {}},
        {"copy",
         0.0,
         62'208'000,
         0,
         {u"Safe picture path (live TV): demonstrably at least 62 Mpixel/s — 1080p at about 30 frames."_s, hinweis}},
        {"direct only", 0.0, 0, 2'500'000, {u"Fast path (films): demonstrably at least 3 Mpixel/s."_s, hinweis}},
        {"a fixed size", 0.75, 62'208'000, 2'500'000, {}},
    };
    for (const auto &f : faelle) {
        AppSettings &e = AppSettings::instance();
        e.videoScale = f.skala;
        // Clearing drops the rates of the case before. A 0 in the table is not inserted, so that
        // case has no key at all instead of a rate of 0.
        e.learnedPixelRates.clear();
        if (f.kopie > 0)
            e.learnedPixelRates.insert(u"copy"_s, f.kopie);
        if (f.direkt > 0)
            e.learnedPixelRates.insert(u"direct"_s, f.direkt);
        oeffnen();
        // Splitting an empty string yields one empty entry, not none, so hidden text is mapped to
        // an empty list by hand to match the expected size 0.
        const QStringList zeilen = messung().isEmpty() ? QStringList() : messung().split(u'\n');
        ASSERT_EQ(zeilen.size(), f.zeilen.size()) << f.fall;
        for (qsizetype i = 0; i < zeilen.size(); ++i)
            EXPECT_TRUE(zeilen[i].startsWith(f.zeilen[i])) << f.fall << ": " << zeilen[i].toStdString();
        if (QByteArray(f.fall) == "copy") {
            h.hoverSweep();
            h.savePicture(u"video_scale"_s);
        }
    }
}

// Only a card of the stored value is marked: 0.6 marks none.
TEST_F(VideoScaleScreenTest, OnlyTheCardOfTheStoredValueIsMarked)
{
    for (const double skala : {0.0, 1.0, 0.75, 0.5, 0.6}) {
        AppSettings::instance().videoScale = skala;
        oeffnen();
        // The card's name is the value times 100 cut to an integer: 0.75 gives videoscale-75. A
        // value without an exact binary form could lose one, as 0.29 would give 28.
        for (const double wert : VideoScaleScreen::kWerte) {
            const SettingsRow *k =
                Navigator::instance().top()->findChild<SettingsRow *>(u"videoscale-%1"_s.arg(int(wert * 100)));
            EXPECT_EQ(k->an(), wert == skala) << skala << " " << wert;
        }
    }
}

// By the remote: OK on a card stores it, marks it and shows the notice; OK on it again stores and notifies again.
TEST_F(VideoScaleTvTest, ChoosingACardStoresItAndNotifiesEachTime)
{
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "videoscale-0");
    EXPECT_TRUE(karte("videoscale-0")->an());
    h.savePicture(u"video_scale_tv"_s);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "videoscale-75");
    for (int mal = 0; mal < 2; ++mal) {
        h.press(Qt::Key_Select);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000)) << mal;
        EXPECT_EQ(Messenger::instance().sichtbarerText(), "Applies from the next picture you open.");
        EXPECT_EQ(AppSettings::instance().videoScale, 0.75);
        EXPECT_TRUE(karte("videoscale-75")->an());
        EXPECT_FALSE(karte("videoscale-0")->an());
        // The notice is closed before the second round, so the wait there can succeed only on a
        // new one.
        Messenger::instance().schliessen();
    }
}

} // namespace
