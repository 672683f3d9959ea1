#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

namespace tolvek {

/// Runs callbacks after a delay. Code with timing rules takes a Scheduler so that tests can move time
/// forward without waiting (tests/support/fake_scheduler.h).
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    /// Calls `fn` once after `ms` milliseconds, unless `context` is gone by then.
    virtual void nachMs(qint64 ms, QObject *context, std::function<void()> fn) = 0;

    /// The event loop's timers.
    static Scheduler &system();
};

} // namespace tolvek
