/*
 * Supplies the process-wide clock, built on first use, and formats wall time as local text. Wall
 * time can jump when the system clock is set; the monotonic reading counts from the clock object's
 * construction.
 */
#include "core/utils/clock.h"

#include <QElapsedTimer>
#include <chrono>
#include <time.h>

namespace tolvek {

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    qint64 nowMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    qint64 monotonicMs() const override { return m_timer.elapsed(); }
    qint64 bootMs() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QString isoLocalTime(qint64 micros)
{
    // Rounds down before the epoch too, keeping `extra` within 0 to 999: -1 µs gives -1 ms and
    // 999.
    const qint64 ms = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int extra = int(micros - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace tolvek
