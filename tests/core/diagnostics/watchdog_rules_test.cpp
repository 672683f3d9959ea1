#include "core/diagnostics/watchdog_rules.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Drives the rules as the two threads do: a heartbeat every 2 seconds (unless the interface thread blocks), a check
// every 2 seconds in between; the lines written are collected.
struct Lauf
{
    explicit Lauf(qint64 start = 0) : regeln(start), jetzt(start) {}

    void schlag(qint64 bilder, const QString &wo = QStringLiteral("Menue/start"), qint64 speicher = 300)
    {
        zeilen << regeln.herzschlag(jetzt, wo, bilder, speicher);
    }
    void pruefe(qint64 speicher = 310) { zeilen << regeln.pruefe(jetzt, speicher); }
    // `ms` of normal life: heartbeats carrying `bilder` frames and checks, one second apart.
    void laufe(qint64 ms, qint64 bilder, const QString &wo = QStringLiteral("Menue/start"))
    {
        for (qint64 bis = jetzt + ms; jetzt + 1000 <= bis;) {
            jetzt += 1000;
            pruefe();
            jetzt += 1000;
            schlag(bilder, wo);
        }
    }
    // `ms` in which the interface thread sends nothing while the worker goes on checking.
    void blockiert(qint64 ms)
    {
        for (qint64 bis = jetzt + ms; jetzt + 2000 <= bis;) {
            jetzt += 2000;
            pruefe();
        }
    }

    WatchdogRules regeln;
    qint64 jetzt;
    QStringList zeilen;
};

} // namespace

TEST(WatchdogRules, ABlockedInterfaceIsReportedOnceAndItsReturnWithTheWholeGap)
{
    Lauf lauf;
    lauf.laufe(4000, 1);
    lauf.blockiert(12'000);
    ASSERT_EQ(lauf.zeilen,
              QStringList{QStringLiteral(
                  "WACHHUND STILL Hauptthread antwortet seit 10s nicht \u00B7 zuletzt: Menue/start \u00B7 RSS 310MB")})
        << "one line for the whole block, with the last where-text and the worker's own memory reading";

    lauf.schlag(1, QStringLiteral("Menue/vod"));
    EXPECT_EQ(lauf.zeilen.last(), QStringLiteral("WACHHUND WIEDER DA nach 12s \u00B7 Menue/vod"));
    lauf.laufe(20'000, 1);
    EXPECT_EQ(lauf.zeilen.size(), 2);
}

// A blocked thread draws nothing either: the stall is named, not a lost picture. Once the beats return without
// frames, the lost picture is the finding.
TEST(WatchdogRules, AStallIsDecidedBeforeAMissingPicture)
{
    Lauf lauf;
    lauf.laufe(2000, 1);
    lauf.laufe(2000, 0);
    lauf.blockiert(20'000);
    ASSERT_EQ(lauf.zeilen.size(), 1);
    EXPECT_TRUE(lauf.zeilen[0].startsWith(QStringLiteral("WACHHUND STILL Hauptthread antwortet seit 10s")))
        << lauf.zeilen[0].toStdString();

    lauf.schlag(0);
    lauf.pruefe(-1);
    ASSERT_EQ(lauf.zeilen.size(), 3);
    EXPECT_EQ(lauf.zeilen[1], QStringLiteral("WACHHUND WIEDER DA nach 20s \u00B7 Menue/start"));
    EXPECT_EQ(lauf.zeilen[2], QStringLiteral("WACHHUND OHNE BILD seit 22s, Hauptthread laeuft \u00B7 zuletzt: "
                                             "Menue/start \u00B7 RSS 300MB"))
        << "an unreadable memory figure takes the heartbeat's";
}

TEST(WatchdogRules, MenusWithoutFramesGiveOneMissingPictureUntilAFrameComes)
{
    Lauf lauf;
    lauf.laufe(2000, 1);
    lauf.laufe(10'000, 0);
    EXPECT_TRUE(lauf.zeilen.isEmpty()) << "10 seconds without a frame are still fine";
    lauf.laufe(30'000, 0);
    ASSERT_EQ(lauf.zeilen.size(), 1);
    EXPECT_EQ(lauf.zeilen[0], QStringLiteral("WACHHUND OHNE BILD seit 11s, Hauptthread laeuft \u00B7 zuletzt: "
                                             "Menue/start \u00B7 RSS 310MB"));

    lauf.laufe(2000, 2);
    ASSERT_EQ(lauf.zeilen.size(), 2);
    EXPECT_EQ(lauf.zeilen[1], QStringLiteral("WACHHUND BILD WIEDER DA nach 42s \u00B7 Menue/start"));

    lauf.laufe(12'000, 0);
    EXPECT_EQ(lauf.zeilen.size(), 3) << "a finding that was answered can be written again";
    EXPECT_EQ(lauf.regeln.befund(lauf.jetzt), Befund::ohneBild);
}

TEST(WatchdogRules, PlaybackWithoutInterfaceFramesIsNoMissingPicture)
{
    Lauf lauf;
    lauf.laufe(60'000, 0, QStringLiteral("Wiedergabe(1)/live"));
    EXPECT_TRUE(lauf.zeilen.isEmpty()) << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_EQ(lauf.regeln.befund(lauf.jetzt), Befund::ruhig);
}

// The machine slept five minutes: the first check afterwards sees its own gap and names the sleep, not a hang; the
// clocks start again from there.
TEST(WatchdogRules, ASuspendedMachineIsReportedAsSleepInsteadOfAStall)
{
    Lauf lauf;
    lauf.laufe(4000, 1);
    lauf.jetzt += 299'000; // five minutes after the last check
    lauf.pruefe();
    ASSERT_EQ(lauf.zeilen,
              QStringList{QStringLiteral("WACHHUND SCHLIEF 300s (Prozess stand \u2014 Standby, kein Haenger) \u00B7 "
                                         "Menue/start")});
    lauf.laufe(8000, 1);
    EXPECT_EQ(lauf.zeilen.size(), 1) << "no stall and no recovery follow";

    Lauf kurz;
    kurz.laufe(2000, 1);
    kurz.jetzt += 9000; // 10 seconds after the last check
    kurz.pruefe();
    ASSERT_EQ(kurz.zeilen.size(), 1);
    EXPECT_TRUE(kurz.zeilen[0].startsWith(QStringLiteral("WACHHUND STILL"))) << "a gap of 10 seconds is no sleep yet";
}

// Away from the foreground nothing is judged; the first heartbeat after it, whatever it carries, restarts both
// clocks at its own time and ends no finding that the sleep had already cleared.
TEST(WatchdogRules, ASleepSilencesTheChecksAndTheNextHeartbeatWakesThem)
{
    Lauf lauf;
    lauf.laufe(2000, 1);
    lauf.blockiert(10'000);
    ASSERT_EQ(lauf.zeilen.size(), 1);
    lauf.regeln.schlaf();
    EXPECT_TRUE(lauf.regeln.schlaeft());
    lauf.blockiert(60'000);
    EXPECT_EQ(lauf.zeilen.size(), 1) << "a minute in the background writes nothing";

    lauf.schlag(0);
    EXPECT_FALSE(lauf.regeln.schlaeft());
    EXPECT_EQ(lauf.zeilen.size(), 1) << "the sleep answered the stall: no recovery line";
    lauf.laufe(10'000, 0);
    EXPECT_EQ(lauf.zeilen.size(), 1);
    lauf.laufe(2000, 0);
    ASSERT_EQ(lauf.zeilen.size(), 2);
    EXPECT_TRUE(lauf.zeilen[1].startsWith(QStringLiteral("WACHHUND OHNE BILD seit 11s")))
        << lauf.zeilen[1].toStdString();
}
