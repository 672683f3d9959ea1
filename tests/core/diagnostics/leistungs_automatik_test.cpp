/*
 * Checks how the performance level between 0 and 3 rises on sluggish frames, short memory or a
 * costly end, and falls again after calm. The level sits in the shared AppSettings, so the tests
 * and several LeistungsAutomatik objects see the same value and the fixture resets it, while the
 * waiting times belong to one object. Measured windows go in through bilder() under a fake clock;
 * a change comes out as the new level, a log line and a notice to the installed janitor.
 */
#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/utils/app_paths.h"
#include "log_lines.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

constexpr double k60Hz = 1000.0 / 60.0;

// Takes the janitor's place and counts the notices of a level change, which tell the tests that a
// change has gone through.
struct CountingJanitor final : MemoryJanitor
{
    int stufenwechsel = 0;
    void stufeGeaendert() override { ++stufenwechsel; }
};

class LeistungsAutomatikTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        MemoryJanitor::install(&janitor);
        settings.leistungsStufe = 0;
        settings.bildwegTextur = true;
        log.emplace();
    }
    void TearDown() override
    {
        // The janitor is a member of the fixture, so the installed pointer has to go before it is
        // destroyed.
        MemoryJanitor::install(nullptr);
        settings.leistungsStufe = 0;
        settings.bildwegTextur = true;
    }

    QStringList automatikZeilen() { return log->mit(QStringLiteral("AUTOMATIK")); }
    // Lets the settings write of a level change finish and the picture memory follow it.
    void fertig(int wechsel)
    {
        // `wechsel` is the total since the test began, not the number of new changes. A failed
        // assertion leaves just this helper; the test itself runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return janitor.stufenwechsel >= wechsel; }, 5000));
    }
    // One minute at 60 Hz with `anteil` percent sluggish frames.
    void minute(qint64 anteil, qint64 bilder = 1200, const QString &lage = QStringLiteral("live"))
    {
        clock.advanceMs(60'000);
        automatik.bilder(60'000, bilder, lage, anteil);
    }
    void stufe(int s) { settings.leistungsStufe = s; }

    test::TempAppRoot root;
    std::optional<test::LogLines> log; // after the log is open
    AppSettings &settings = AppSettings::instance();
    CountingJanitor janitor;
    test::FakeClock clock;
    BildCache cache;
    LeistungsAutomatik automatik{&clock, &cache, [] { return k60Hz; }};
};

} // namespace

TEST_F(LeistungsAutomatikTest, SluggishWindowsRaiseTheLevelAtMostOnceInTwoMinutes)
{
    QCoro::waitFor(settings.load()); // so that the level is saved to this test's file
    stufe(0);
    minute(20);
    EXPECT_EQ(automatik.stufe(), 1);
    fertig(1);
    EXPECT_EQ(automatikZeilen(),
              QStringList{QStringLiteral("AUTOMATIK Leistungsstufe 0 \u2192 1 (20% zaehe Bilder in live)")});

    EXPECT_FALSE(automatik.kleinerBildspeicher());
    // 45% would be enough for level 2, but the gap runs from the last change, so the level waits
    // for the report at 120 s.
    minute(45); // 60 s after the change
    EXPECT_EQ(automatik.stufe(), 1);
    minute(45); // 120 s after it
    EXPECT_EQ(automatik.stufe(), 2);
    EXPECT_TRUE(automatik.kleinerBildspeicher());
    fertig(2);
    EXPECT_EQ(automatikZeilen().last(),
              QStringLiteral("AUTOMATIK Leistungsstufe 1 \u2192 2 (45% zaehe Bilder in live)"));
    QFile datei(AppPaths::supportDir() + u'/' + AppSettings::kFileName);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(datei.readAll())
                    .contains(QRegularExpression(QStringLiteral("\"leistungsStufe\"\\s*:\\s*2"))));
}

TEST_F(LeistungsAutomatikTest, AMostlyIdleWindowIsNotJudged)
{
    // At 60 Hz a minute has room for 3600 frames. 1000 are too few to judge, however many were
    // sluggish; 1200, a third, are enough.
    minute(50, 1000);
    EXPECT_EQ(automatik.stufe(), 0);
    minute(50, 1200);
    EXPECT_EQ(automatik.stufe(), 1);
    automatik.bilder(0, 5000, QStringLiteral("live"), 90);
    // With a frame period of 0 even 90% sluggish frames are passed over. The level is shared, so
    // the check on `automatik` covers this object too.
    LeistungsAutomatik ohnePeriode{&clock, &cache, [] { return 0.0; }};
    clock.advanceMs(600'000);
    ohnePeriode.bilder(60'000, 5000, QStringLiteral("live"), 90);
    EXPECT_EQ(automatik.stufe(), 1);
}

TEST_F(LeistungsAutomatikTest, AQuarterHourOfCalmLowersOneStep)
{
    stufe(2);
    minute(10);
    EXPECT_EQ(automatik.stufe(), 1) << "the first all-clear after a restart lowers at once";
    fertig(1);
    EXPECT_EQ(automatikZeilen().last(),
              QStringLiteral("AUTOMATIK Leistungsstufe 2 \u2192 1 (seit einer Viertelstunde ruhig)"));
    for (int i = 0; i < 14; ++i)
        minute(10);
    EXPECT_EQ(automatik.stufe(), 1) << "14 minutes after the change";
    minute(10);
    EXPECT_EQ(automatik.stufe(), 0);
}

TEST_F(LeistungsAutomatikTest, AComplaintAtTheTopStillHoldsBackTheAllClear)
{
    stufe(3);
    // Level 3 is the top, so the 90% change nothing and write no line, but they start the quarter
    // of an hour anew. Without them the first calm minute would lower the level at once, as in the
    // test above.
    minute(90);
    EXPECT_EQ(automatik.stufe(), 3);
    for (int i = 0; i < 14; ++i)
        minute(10);
    EXPECT_EQ(automatik.stufe(), 3) << "14 calm minutes after the complaint";
    minute(10);
    EXPECT_EQ(automatik.stufe(), 2);
    fertig(1);
    EXPECT_EQ(automatikZeilen().size(), 1);
}

TEST_F(LeistungsAutomatikTest, LimitsPerLevel)
{
    struct Case
    {
        int stufe;
        qint64 anteil;
        int danach;
    };
    // The same share weighs differently by level: 20% raises 0 to 1 but leaves 1 where it is; that
    // level goes up at 40% and down at 17%. Level 2 has no such band: 39% lowers it, 40% raises
    // it.
    const Case cases[] = {
        {0, 18, 1}, {0, 17, 0}, {1, 20, 1}, {1, 40, 2}, {1, 17, 0}, {2, 39, 1}, {2, 40, 3}, {3, 39, 2}, {3, 99, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stufe << " " << c.anteil);
        // A new object for each case has no earlier change or complaint to wait for, so the limits
        // alone decide.
        LeistungsAutomatik frisch{&clock, &cache, [] { return k60Hz; }};
        stufe(c.stufe);
        frisch.bilder(60'000, 3600, QStringLiteral("filme"), c.anteil);
        EXPECT_EQ(frisch.stufe(), c.danach);
    }
    // Six of the nine cases change the level; setting it through stufe() sends the janitor no
    // notice.
    fertig(6);
}

TEST_F(LeistungsAutomatikTest, ShortMemoryComplains)
{
    struct Case
    {
        qint64 frei;
        qint64 schwelle;
        bool knapp;
        const char *grund;
    };
    // A system reported as short complains whatever the threshold. Otherwise free memory is held
    // against it: with 200 MB, 300 still complain and 301 do not. A zero on either side complains
    // of nothing.
    const Case cases[] = {
        {90, 0, true, "System ist knapp (nur noch 90 MB frei)"},
        {300, 200, false, "System wird knapp (300 MB frei, Schwelle 200 MB)"},
        {301, 200, false, nullptr},
        {0, 200, false, nullptr},
        {300, 0, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frei);
        LeistungsAutomatik frisch{&clock, &cache, [] { return k60Hz; }};
        stufe(0);
        frisch.speicher(c.frei, c.schwelle, c.knapp);
        EXPECT_EQ(frisch.stufe(), c.grund ? 1 : 0);
        if (c.grund) {
            EXPECT_TRUE(automatikZeilen().last().endsWith(QStringLiteral("(%1)").arg(QString::fromUtf8(c.grund))));
        }
    }
    fertig(2);
}

TEST_F(LeistungsAutomatikTest, AWeakDeviceClassStartsAtLevelOne)
{
    stufe(2);
    automatik.anfangsStufeAusGeraeteklasse(128);
    EXPECT_EQ(automatik.stufe(), 2) << "only from level 0";
    stufe(0);
    automatik.anfangsStufeAusGeraeteklasse(512);
    automatik.anfangsStufeAusGeraeteklasse(0);
    EXPECT_EQ(automatik.stufe(), 0);
    automatik.anfangsStufeAusGeraeteklasse(256);
    EXPECT_EQ(automatik.stufe(), 1);
    fertig(1);
    EXPECT_EQ(automatikZeilen(), QStringList{QStringLiteral(
                                     "AUTOMATIK Leistungsstufe 0 \u2192 1 (Geraeteklasse 256MB \u2014 schwache Box)")});
}

TEST_F(LeistungsAutomatikTest, FromLevelTwoTheCacheIsEmptiedAndTheJanitorResizes)
{
    QImage b(10, 10, QImage::Format_ARGB32);
    cache.insert(QStringLiteral("a"), b);
    stufe(1);
    automatik.anwenden();
    EXPECT_EQ(janitor.stufenwechsel, 1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(automatikZeilen(), QStringList{QStringLiteral("AUTOMATIK startet auf Leistungsstufe 1")});

    minute(50);
    // The count of 2 includes the notice that anwenden() gave above; the cache is emptied by the
    // change to level 2.
    fertig(2);
    EXPECT_EQ(cache.count(), 0);

    stufe(0);
    automatik.anwenden();
    EXPECT_EQ(automatikZeilen().size(), 2) << "level 0 starts without a line";
}

TEST_F(LeistungsAutomatikTest, LearnsFromACostlyEnd)
{
    // A size of 0 leaves rssKb out of the map. LOW_MEMORY then teaches nothing, while CRASH_NATIVE
    // counts without a size.
    const auto ende = [](const char *text, qint64 rssKb) {
        QVariantMap r{{QStringLiteral("reason"), 3}, {QStringLiteral("reasonText"), QString::fromLatin1(text)}};
        if (rssKb > 0)
            r.insert(QStringLiteral("rssKb"), rssKb);
        return std::optional<QVariantMap>(r);
    };
    struct Case
    {
        std::optional<QVariantMap> exit;
        int stufe;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {ende("LOW_MEMORY", 102400), 0}, // small: the system's shortage, not ours
        {ende("LOW_MEMORY", 0), 0},
        {ende("ANR", 900000), 0},
        {ende("CRASH_NATIVE", 0), 1},
        {ende("EXCESSIVE_RESOURCE", 0), 1},
        {ende("LOW_MEMORY", 307200), 1},
    };
    // No time passes between the cases and they share one object, yet the last three all raise the
    // level: learning from an end is not held back by the two-minute gap.
    for (const Case &c : cases) {
        stufe(0);
        QCoro::waitFor(automatik.ausAbsturzLernen(c.exit));
        EXPECT_EQ(automatik.stufe(), c.stufe);
    }

    // Without a reason text the code is the text; a small working size lets a small end count.
    stufe(0);
    // 102400 kB are 100 MB, just the working size passed as the second argument, and reaching it
    // is enough.
    QCoro::waitFor(automatik.ausAbsturzLernen(
        QVariantMap{{QStringLiteral("reason"), QStringLiteral("LOW_MEMORY")}, {QStringLiteral("rssKb"), 102400}}, 100));
    EXPECT_EQ(automatik.stufe(), 1);

    stufe(1);
    // With the setting at false, a costly end first puts it back to true and then raises the
    // level, in the order of the three lines below.
    settings.bildwegTextur = false;
    QCoro::waitFor(automatik.ausAbsturzLernen(ende("LOW_MEMORY", 307200)));
    EXPECT_TRUE(settings.bildwegTextur);
    EXPECT_EQ(automatik.stufe(), 2);
    const QStringList z = automatikZeilen();
    EXPECT_EQ(z.mid(z.size() - 3),
              (QStringList{QStringLiteral("AUTOMATIK letztes Ende war \u201ELOW_MEMORY\" \u2014 schneller Bildweg "
                                          "zurueckgenommen"),
                           QStringLiteral("AUTOMATIK letztes Ende war \u201ELOW_MEMORY\" \u2014 Stufe 2"),
                           QStringLiteral("AUTOMATIK Leistungsstufe 1 \u2192 2 (Absturz davor)")}));

    QCoro::waitFor(automatik.ausAbsturzLernen(ende("CRASH_NATIVE", 0)));
    EXPECT_EQ(automatik.stufe(), 2) << "a crash raises no further than 2";
}
