#include "core/diagnostics/perf_probe.h"
#include "core/diagnostics/wachhund.h"
#include "support/fake_scheduler.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace tolvek;

namespace {

// Time that only the test moves and both threads may read.
class GeteilteUhr final : public Clock
{
public:
    qint64 nowMicros() const override { return (kWandMs + m_ms.load()) * 1000; }
    qint64 monotonicMs() const override { return m_ms.load(); }
    qint64 bootMs() const override { return m_ms.load(); }
    void weiter(qint64 ms) { m_ms += ms; }

private:
    static constexpr qint64 kWandMs = 1772352309123;
    std::atomic<qint64> m_ms{50'000};
};

// Keeps what the worker writes; answers like a log that cannot be written when `kaputt`.
struct Protokoll
{
    bool schreibe(const QString &zeile)
    {
        QMutexLocker locker(&lock);
        zeilen << zeile;
        return !kaputt;
    }
    QStringList alle()
    {
        QMutexLocker locker(&lock);
        return zeilen;
    }
    bool hatZeileMit(const QString &text) { return !alle().filter(text).isEmpty(); }

    QMutex lock;
    QStringList zeilen;
    std::atomic<bool> kaputt = false;
};

class WachhundTest : public ::testing::Test
{
protected:
    void SetUp() override { PerfProbe::instance().lage.clear(); }
    void TearDown() override { PerfProbe::instance().lage.clear(); }

    Wachhund::Schreiber schreiber()
    {
        return [p = protokoll](const QString &zeile) { return p->schreibe(zeile); };
    }

    GeteilteUhr uhr;
    test::FakeScheduler scheduler;
    std::shared_ptr<Protokoll> protokoll = std::make_shared<Protokoll>();
    Wachhund wachhund{&uhr, &scheduler, [] { return qint64(123); }};
};

} // namespace

// The worker runs in its own thread and writes its findings itself, stamped with the local time, even into a log
// that refuses them; a second start changes nothing.
TEST_F(WachhundTest, TheWorkerThreadWritesItsFindingsThroughTheGivenWriter)
{
    wachhund.start(schreiber());
    auto zweites = std::make_shared<Protokoll>();
    wachhund.start([zweites](const QString &zeile) { return zweites->schreibe(zeile); });
    const QList<QThread *> threads = wachhund.findChildren<QThread *>();
    ASSERT_EQ(threads.size(), 1);
    EXPECT_EQ(threads[0]->objectName(), QStringLiteral("wachhund"));
    EXPECT_TRUE(threads[0]->isRunning());
    EXPECT_TRUE(wachhund.laeuft());

    protokoll->kaputt = true;
    uhr.weiter(9000); // no heartbeat for 9 seconds: the interface thread stands still
    ASSERT_TRUE(QTest::qWaitFor([&] { return protokoll->hatZeileMit(QStringLiteral("STILL")); }, 20'000));
    static const QRegularExpression gestempelt(QStringLiteral(
        "^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] WACHHUND STILL Hauptthread antwortet seit 9s nicht "
        "\u00B7 zuletzt: Start \u00B7 RSS 123MB$"));
    EXPECT_TRUE(gestempelt.match(protokoll->alle().first()).hasMatch()) << protokoll->alle().first().toStdString();

    scheduler.advanceMs(Wachhund::kHerzschlagMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return protokoll->alle().size() == 2; }, 20'000))
        << "the watchdog goes on after a line the log refused";
    EXPECT_TRUE(protokoll->alle().last().endsWith(QStringLiteral("] WACHHUND WIEDER DA nach 9s \u00B7 Menue/Start")))
        << protokoll->alle().last().toStdString();
    EXPECT_TRUE(zweites->alle().isEmpty());

    wachhund.beenden();
    EXPECT_TRUE(threads[0]->isFinished()) << "ended and joined";
    EXPECT_FALSE(wachhund.laeuft());
    QSignalSpy schlaege(&wachhund, &Wachhund::herzschlag);
    scheduler.advanceMs(10 * Wachhund::kHerzschlagMs);
    EXPECT_EQ(schlaege.size(), 0);
}

// Every heartbeat carries the activity, the area, the frames since the previous one and the memory; it repaints a
// probe in the shown window, so an idle screen still reports frames. Away from the foreground the heartbeats pause
// after one sleep message.
TEST_F(WachhundTest, HeartbeatsCarryWhereFramesAndMemoryAndPauseInTheBackground)
{
    QWidget fenster;
    fenster.resize(320, 180);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    QCoreApplication::processEvents();
    wachhund.beobachte(&fenster);
    QSignalSpy schlaege(&wachhund, &Wachhund::herzschlag);
    QSignalSpy schlaf(&wachhund, &Wachhund::schlaf);
    wachhund.start(schreiber());

    wachhund.setTaetigkeit(QStringLiteral("Wiedergabe(1)"));
    PerfProbe::instance().lage = QStringLiteral("live");
    QCoreApplication::processEvents();
    scheduler.advanceMs(Wachhund::kHerzschlagMs);
    ASSERT_EQ(schlaege.size(), 1);
    EXPECT_EQ(schlaege[0][0].toLongLong(), uhr.bootMs());
    EXPECT_EQ(schlaege[0][1].toString(), QStringLiteral("Wiedergabe(1)/live"));
    EXPECT_EQ(schlaege[0][3].toLongLong(), 123);

    // Nothing changed on the screen: the probe's repaint is the frame.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scheduler.advanceMs(Wachhund::kHerzschlagMs);
        return schlaege.last()[2].toLongLong() >= 1;
    }));

    wachhund.setImHintergrund(true);
    EXPECT_EQ(schlaf.size(), 1);
    const qsizetype vorher = schlaege.size();
    scheduler.advanceMs(60'000);
    EXPECT_EQ(schlaege.size(), vorher) << "no heartbeat while the application is away";
    wachhund.setImHintergrund(false);
    scheduler.advanceMs(Wachhund::kHerzschlagMs);
    EXPECT_EQ(schlaege.size(), vorher + 1);
    EXPECT_TRUE(protokoll->alle().isEmpty()) << protokoll->alle().join(u'\n').toStdString();
}
