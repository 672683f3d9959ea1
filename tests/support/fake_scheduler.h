#pragma once

#include "core/utils/scheduler.h"
#include "support/fake_clock.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace tolvek::test {

/// A scheduler driven by the test: `advanceMs` moves its clock and runs every callback that has come due,
/// in the order of their due times.
class FakeScheduler final : public Scheduler
{
public:
    void nachMs(qint64 ms, QObject *context, std::function<void()> fn) override
    {
        m_pending.append(
            {clock.monotonicMs() + ms, m_next++, QPointer<QObject>(context), context != nullptr, std::move(fn)});
    }

    void advanceMs(qint64 ms)
    {
        const qint64 until = clock.monotonicMs() + ms;
        for (;;) {
            qsizetype best = -1;
            for (qsizetype i = 0; i < m_pending.size(); ++i) {
                const Pending &p = m_pending[i];
                if (p.due <= until && (best < 0 || p.due < m_pending[best].due ||
                                       (p.due == m_pending[best].due && p.order < m_pending[best].order)))
                    best = i;
            }
            if (best < 0)
                break;
            Pending due = m_pending.takeAt(best);
            clock.advanceMs(due.due - clock.monotonicMs());
            if (!due.hadContext || due.context)
                due.fn();
        }
        clock.advanceMs(until - clock.monotonicMs());
    }

    qsizetype pendingCount() const { return m_pending.size(); }

    /// The clock's monotonic time at which the earliest pending callback comes due; nothing when none waits.
    std::optional<qint64> nextDueMs() const
    {
        std::optional<qint64> next;
        for (const Pending &p : m_pending)
            if (!next || p.due < *next)
                next = p.due;
        return next;
    }

    FakeClock clock;

private:
    struct Pending
    {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };
    QList<Pending> m_pending;
    quint64 m_next = 0;
};

} // namespace tolvek::test
