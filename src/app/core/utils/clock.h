#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace tolvek {

/// The source of the current time. Code with timing rules takes a Clock so that tests can move time
/// forward without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    /// Wall time in microseconds since the epoch.
    virtual qint64 nowMicros() const = 0;
    /// Monotonic milliseconds, for measuring intervals. Stands still while the machine is suspended.
    virtual qint64 monotonicMs() const = 0;
    /// Milliseconds since boot, counting the time the machine was suspended (`CLOCK_BOOTTIME`): for telling a
    /// stalled process from a sleeping machine.
    virtual qint64 bootMs() const = 0;

    qint64 nowMs() const { return nowMicros() / 1000; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    /// The real clock of the process.
    static Clock &system();
};

/// Local time as "yyyy-MM-ddTHH:mm:ss.zzz", with three more digits when the microseconds are not zero.
QString isoLocalTime(qint64 micros);

} // namespace tolvek
