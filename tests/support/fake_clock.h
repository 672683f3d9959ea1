/*
 * Holds three readings that `advanceMs` moves together, while `setMicros` shifts the first alone,
 * as when the system time is changed.
 */
#pragma once

#include "core/utils/clock.h"

namespace tolvek::test {

/// A clock that only moves when the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(qint64 micros = 1772352309123000) : m_micros(micros) {}

    qint64 nowMicros() const override { return m_micros; }
    qint64 monotonicMs() const override { return m_monotonicMs; }
    qint64 bootMs() const override { return m_bootMs; }

    void setMicros(qint64 micros) { m_micros = micros; }
    void advanceMs(qint64 ms)
    {
        // This reading counts microseconds: 5 ms add 5000 here, 5 below.
        m_micros += ms * 1000;
        m_monotonicMs += ms;
        m_bootMs += ms;
    }

private:
    qint64 m_micros;
    qint64 m_monotonicMs = 0;
    qint64 m_bootMs = 0;
};

} // namespace tolvek::test
