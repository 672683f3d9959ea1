/*
 * Backs the scheduler interface with Qt's single-shot timers and resumes paused coroutines through
 * it.
 */
#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QTimer>

namespace tolvek {

namespace {

class TimerScheduler final : public Scheduler
{
public:
    void nachMs(qint64 ms, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(std::chrono::milliseconds(ms), context, std::move(fn));
    }
};

} // namespace

Scheduler &Scheduler::system()
{
    static TimerScheduler scheduler;
    return scheduler;
}

void SchedulerPause::await_suspend(std::coroutine_handle<> handle) const
{
    // Tied to the application object, not to whatever awaits the pause, so the coroutine resumes
    // even when its owner is gone.
    scheduler.nachMs(ms, QCoreApplication::instance(), [handle] { handle.resume(); });
}

} // namespace tolvek
