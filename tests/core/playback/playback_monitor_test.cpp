/*
 * Checks when the playback monitor measures, what it logs and what it learns from the figures. The
 * tests fill a map of engine properties, report that playing has begun and move a fake scheduler
 * forward, so minutes of playback pass without waiting. The results are read back from the crash
 * log file, the fake settings, a signal or the monitor's getters. A changed answer counts only
 * from the next due measurement, so the map is changed before time is advanced.
 */
#include "core/diagnostics/crash_log.h"
#include "core/playback/playback_monitor.h"
#include "player/fake_player_engine.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class PlaybackMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override { QCoro::waitFor(CrashLog::init()); }

    // Builds a new monitor on each call and destroys the one before, so a reference from an
    // earlier call dangles afterwards. The callback looks into answers at the moment it is asked,
    // which lets a test change the map later; a name missing from the map gives nullopt.
    PlaybackMonitor &monitor(bool reliableDecode = false)
    {
        m_monitor = std::make_unique<PlaybackMonitor>(
            [this](const QString &name) {
                return answers.contains(name) ? std::optional(answers.value(name)) : std::nullopt;
            },
            reliableDecode, settings, registration, scheduler.clock, scheduler);
        return *m_monitor;
    }

    QString log()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Counts over the whole log file, so the expected numbers within a test are running totals.
    int messungen() { return int(log().count(QStringLiteral("PLAYER stufe="))); }

    test::TempAppRoot m_root;
    QMap<QString, QString> answers;
    std::shared_ptr<test::FakePlayerSettings> settings = std::make_shared<test::FakePlayerSettings>();
    std::shared_ptr<test::FakeRegistration> registration = std::make_shared<test::FakeRegistration>();
    test::FakeScheduler scheduler;
    // Declared last and so destroyed first: its callback reads answers through this, and it was
    // handed the scheduler.
    std::unique_ptr<PlaybackMonitor> m_monitor;
};

TEST_F(PlaybackMonitorTest, MeasuresAfterFiveSecondsThenEveryMinuteThenEveryFiveMinutesWhilePlaying)
{
    auto &m = monitor();
    answers = {{"hwdec-current", "vaapi"},
               {"hwdec", "auto"},
               {"video-codec", "h264"},
               {"width", "1920"},
               {"height", "1080"},
               {"container-fps", "25.000000"},
               {"video-params/pixelformat", "nv12"},
               {"video-params/primaries", "bt.709"},
               {"frame-drop-count", "3"},
               {"demuxer-cache-duration", "12.5"}};
    m.setPlaying(true);
    QList<int> zaehlung;
    for (qint64 bis : {4'999, 5'000, 65'000, 125'000, 185'000, 484'999, 485'000, 785'000}) {
        // The list holds points in time, not durations, so only the difference to the clock is
        // advanced: from 5'000 to 65'000 that is 60'000 ms.
        scheduler.advanceMs(bis - scheduler.clock.monotonicMs());
        zaehlung << messungen();
    }
    // The 1 ms before a due time must add nothing: 4'999 still gives 0 and 484'999 still gives 4.
    // After 5 s come three steps of a minute (65, 125, 185 s), then steps of 300 s (485, 785 s).
    EXPECT_EQ(zaehlung, (QList<int>{0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_TRUE(
        log().contains(QStringLiteral("PLAYER stufe=1.0 (Automatik) hwdec=vaapi/auto codec=h264 1920x1080 "
                                      "format=nv12/bt.709 fps soll=25.000000 ist=? verworfen vo=3 vorrat=12.5s")))
        << log().toStdString();

    m.setPlaying(false);
    scheduler.advanceMs(600'000);
    EXPECT_EQ(messungen(), 6) << "no measuring while not playing";
    m.setPlaying(true);
    scheduler.advanceMs(5'000);
    EXPECT_EQ(messungen(), 7) << "the next start begins again with five seconds";
    m.beenden();
    scheduler.advanceMs(600'000);
    EXPECT_EQ(messungen(), 7);
}

TEST_F(PlaybackMonitorTest, HevcDecodedInSoftwareIsBlockedOncePerStream)
{
    auto &m = monitor();
    QSignalSpy gesperrt(&m, &PlaybackMonitor::hevcOhneGpu);
    // No height is answered, which shows as the question mark in 3840x? and does not prevent the
    // block.
    answers = {{"hwdec-current", "no"}, {"video-codec", "hevc"}, {"width", "3840"}};
    m.setPlaying(true);
    scheduler.advanceMs(5'000);
    ASSERT_EQ(gesperrt.count(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("HEVC-SOFTWARE gesperrt (linux): hwdec=no codec=hevc 3840x?")));
    EXPECT_EQ(messungen(), 0) << "the blocked measurement notes nothing else";

    scheduler.advanceMs(60'000);
    EXPECT_EQ(gesperrt.count(), 1) << "not repeated for the same stream";
    m.neuerStream();
    scheduler.advanceMs(60'000);
    EXPECT_EQ(gesperrt.count(), 2) << "a new stream is judged again";
}

TEST_F(PlaybackMonitorTest, MeasurementsTeachTheDecodersCapabilityAndCeiling)
{
    auto &m = monitor();
    answers = {{"hwdec-current", "vaapi"},
               {"video-codec", "h264"},
               {"width", "1920"},
               {"height", "1080"},
               {"container-fps", "25.000000"},
               {"frame-drop-count", "10"},
               {"demuxer-cache-duration", "12.0"}};
    m.setPlaying(true);
    scheduler.advanceMs(5'000);
    EXPECT_FALSE(m.letzteMessung()) << "the first measurement only sets the baseline";

    // The drop counter stays at 10, so the full rate counts as managed: 1920 x 1080 x 25 =
    // 51'840'000 pixels per second, logged as 52 MPixel/s.
    scheduler.advanceMs(60'000); // nothing dropped
    EXPECT_EQ(settings->gespeichert, QStringList{"rate direct 51840000"});
    EXPECT_TRUE(log().contains(QStringLiteral(
        "BILDLAST[direct] Mindestwert: 52 MPixel/s (vorher 0) \u2014 1920x1080@25, Stufe 1.0, verworfen 0.0/s")));
    EXPECT_EQ(m.letzteMessung(), (PlayerMessung{1920, 1080, 25, 0, QStringLiteral("vaapi")}));

    // 310 - 10 = 300 frames lost in 60 s leave 25 - 5 = 20 delivered per second, and 1920 x 1080 x
    // 20 = 41'472'000 becomes the ceiling.
    answers[QStringLiteral("frame-drop-count")] = QStringLiteral("310"); // 5 per second
    scheduler.advanceMs(60'000);
    EXPECT_EQ(settings->gespeichert.last(), QStringLiteral("obergrenze direct 41472000"));
    EXPECT_TRUE(m.ueberlastet()) << "dropping with a full buffer";
    EXPECT_TRUE(log().contains(QStringLiteral("BILDLAST gelernt [direct] Obergrenze: 41 MPixel/s (vorher 0)")));

    // Again 300 more than before, so the delivered rate comes to the same 41'472'000 and nothing
    // new is saved.
    answers[QStringLiteral("frame-drop-count")] = QStringLiteral("610");
    answers[QStringLiteral("demuxer-cache-duration")] = QStringLiteral("0.5");
    scheduler.advanceMs(60'000);
    EXPECT_FALSE(m.ueberlastet()) << "an empty buffer points at the network";
    EXPECT_EQ(settings->gespeichert.size(), 2) << "the same delivered rate is no lower ceiling";

    // The fifth measurement comes 300 s after the fourth. The counter stands still at 610, so
    // 51'840'000 was managed, which is above the learned ceiling and disproves it.
    scheduler.advanceMs(300'000); // smooth at the ceiling's load
    EXPECT_EQ(settings->gespeichert.last(), QStringLiteral("obergrenze direct none"));
    EXPECT_TRUE(log().contains(QStringLiteral("BILDLAST[direct] Obergrenze aufgehoben (41 MPixel/s waren zu wenig)")));

    m.neuerStream();
    // Against the earlier 610 a counter of 0 would give a negative number of dropped frames.
    answers[QStringLiteral("frame-drop-count")] = QStringLiteral("0");
    const auto vorher = m.letzteMessung();
    scheduler.advanceMs(300'000);
    EXPECT_EQ(m.letzteMessung(), vorher) << "a restarted counter teaches nothing";
}

TEST_F(PlaybackMonitorTest, SafeDecoderTakesTheDirectPathOnlyWhenItProvedClearlyStronger)
{
    struct Fall
    {
        bool reliableDecode;
        double direkt, kopie;
        const char *pfad;
    };
    // The direct path has to beat the copy by a clear factor: 60 to 25 (2.4 times) is enough, 60
    // to 40 (1.5 times) is not. Without reliableDecode the rates do not matter, and with no rates
    // known the copy is taken.
    for (const Fall &f : {Fall{false, 0, 0, "mediacodec"}, Fall{true, 60e6, 25e6, "mediacodec"},
                          Fall{true, 60e6, 40e6, "mediacodec-copy"}, Fall{true, 0, 0, "mediacodec-copy"}}) {
        settings->pixelRaten = {{QStringLiteral("direct"), f.direkt}, {QStringLiteral("copy"), f.kopie}};
        EXPECT_EQ(monitor(f.reliableDecode).pfadGewaehlt(), QLatin1String(f.pfad)) << f.direkt << " " << f.kopie;
    }
}

} // namespace
