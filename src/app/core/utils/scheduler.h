#pragma once

#include <QObject>
#include <QtGlobal>
#include <coroutine>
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

/// `co_await SchedulerPause{scheduler, ms}` suspends a coroutine for `ms` milliseconds of that scheduler. It always
/// resumes, so an object that awaited it checks afterwards (QPointer) that it still exists.
struct SchedulerPause
{
    Scheduler &scheduler;
    qint64 ms;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};

} // namespace tolvek
