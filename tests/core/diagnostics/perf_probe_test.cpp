/*
 * Tests a probe that sums up frame timings and writes them as one line to the log, passing its
 * verdict to the installed LeistungsAutomatik as well. Made-up frames reach it through the signal
 * of the process-wide FrameTimings, the fake scheduler then ends the measuring window, and the
 * test compares the log line with the call that ProbeAutomatik recorded. Frames have to be
 * reported after the probe's start and before time moves on.
 */
#include "core/bilder/bild_cache.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/frame_timings.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/perf_probe.h"
#include "core/xtream/vorlade_menge.h"
#include "log_lines.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

struct ProbeAutomatik final : LeistungsAutomatik
{
    QStringList fenster;
    void bilder(qint64 fensterMs, qint64 bilder, QString lage, qint64 anteil) override
    {
        fenster << QStringLiteral("%1 %2 %3 %4").arg(fensterMs).arg(bilder).arg(lage).arg(anteil);
    }
};

// A frame of `gesamtMs` from the request to the flush, `rasterMs` of it painting and `bauMs` building.
FrameTiming frame(qint64 gesamtMs, qint64 rasterMs = 0, qint64 bauMs = 0)
{
    FrameTiming t;
    t.vsyncStart = 1'000'000;
    t.buildStart = t.vsyncStart;
    t.buildFinish = t.buildStart + bauMs * 1000;
    t.rasterFinish = t.vsyncStart + gesamtMs * 1000 + 400; // fractions of a millisecond are cut
    t.rasterStart = t.rasterFinish - rasterMs * 1000;
    return t;
}

class PerfProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        // The hook is process-wide and points at a member of this fixture, so TearDown has to take
        // it out before the member dies.
        LeistungsAutomatik::install(&automatik);
        log.emplace();
        probe.start();
        probe.lage = QStringLiteral("live");
    }
    void TearDown() override { LeistungsAutomatik::install(nullptr); }

    void melde(const FrameTiming &t) { emit FrameTimings::instance().gemeldet(t, &fenster); }

    QStringList messungen() { return log->mit(QStringLiteral("MESSUNG")); }

    test::TempAppRoot root;
    std::optional<test::LogLines> log; // after the log is open
    ProbeAutomatik automatik;
    QWidget fenster;
    BildCache cache{10 * 1048576, 50};
    test::FakeScheduler scheduler;
    PerfProbe probe{&scheduler.clock, &scheduler, &cache, [] { return 20.0; }}; // 50 Hz
};

} // namespace

TEST_F(PerfProbeTest, EveryMinuteOneLineOfTheWindowAndItsJudgement)
{
    QImage b(512, 256, QImage::Format_ARGB32); // 0.5 MiB
    cache.insert(QStringLiteral("a"), b);
    cache.lebendHalten(QStringLiteral("a"), b);
    // The period is 20 ms, so a frame is sluggish above 30 ms: 31 and 51 are, which gives 2 of 4
    // or 50%. Painting adds up to 6+20+25+40 = 91 ms. The time between is cut to whole
    // milliseconds for each frame, 4+10+6+11 = 31; the uncut sum would be 32.6.
    melde(frame(10, 6));
    melde(frame(30, 20)); // 1.5 periods exactly: not yet sluggish
    melde(frame(31, 25)); // sluggish
    melde(frame(51, 40)); // stuttering as well
    scheduler.advanceMs(PerfProbe::kFensterMs);

    EXPECT_EQ(messungen(),
              QStringList{QStringLiteral("MESSUNG [live] Bilder=4 zaeh=50% stockt=25% schlimmstes=51ms bau=0ms "
                                         "zeichnen=91ms dazwischen=31ms Player=0 Bilder-Speicher=1/50 (0.5/10 MB, "
                                         "lebend=1)")});
    EXPECT_EQ(automatik.fenster, QStringList{QStringLiteral("60000 4 live 50")});

    // The counters start again.
    melde(frame(12, 12));
    scheduler.advanceMs(PerfProbe::kFensterMs);
    EXPECT_TRUE(messungen().last().startsWith(QStringLiteral("MESSUNG [live] Bilder=1 zaeh=0% stockt=0% "
                                                             "schlimmstes=12ms bau=0ms zeichnen=12ms dazwischen=0ms")));
}

TEST_F(PerfProbeTest, AWindowWithoutFramesWritesNothingAndTheNextCoversBoth)
{
    scheduler.advanceMs(PerfProbe::kFensterMs);
    EXPECT_TRUE(messungen().isEmpty());
    EXPECT_TRUE(automatik.fenster.isEmpty());

    // The empty minute did not close the window: its 60 s and the 30 s below make the 90000 ms of
    // the next one.
    melde(frame(10));
    scheduler.advanceMs(30'000);
    // The label is read when the line is written, so the frame reported under live counts for
    // filme.
    probe.lage = QStringLiteral("filme");
    probe.schreibe(); // the home shell's change of area
    EXPECT_EQ(automatik.fenster, QStringList{QStringLiteral("90000 1 filme 0")});
    EXPECT_TRUE(messungen().last().startsWith(QStringLiteral("MESSUNG [filme] Bilder=1 ")));
}

TEST_F(PerfProbeTest, ShareRoundsAndBuildTimeGoesToThePreloadCount)
{
    // Two of three frames are above 30 ms, 66.7% rounded to 67. Between building and painting lie
    // 28+28+2 = 58 ms.
    for (int i = 0; i < 2; ++i)
        melde(frame(31, 1, 2));
    melde(frame(5, 1, 2));
    const int vorher = VorladeMenge::instance().aenderungen.value();
    scheduler.advanceMs(PerfProbe::kFensterMs);
    EXPECT_TRUE(messungen().last().startsWith(
        QStringLiteral("MESSUNG [live] Bilder=3 zaeh=67% stockt=0% schlimmstes=31ms bau=6ms zeichnen=3ms "
                       "dazwischen=58ms")));
    EXPECT_NE(VorladeMenge::instance().aenderungen.value(), vorher) << "3 frames built in 6 ms";
}

TEST_F(PerfProbeTest, StartsOnce)
{
    // A second start that connected or scheduled again would count the frame twice or leave two
    // pending calls.
    probe.start();
    EXPECT_EQ(scheduler.pendingCount(), 1);
    melde(frame(10));
    scheduler.advanceMs(PerfProbe::kFensterMs);
    EXPECT_TRUE(messungen().last().contains(QStringLiteral(" Bilder=1 ")));
}
