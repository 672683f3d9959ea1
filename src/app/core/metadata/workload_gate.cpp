/*
 * Counts the running playbacks and lets background coroutines poll that count. Start and stop move
 * the counter and then report it to the watchdog; waiters look again after each pause, so nothing
 * has to wake them.
 */
#include "core/metadata/workload_gate.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/wachhund.h"
#include "core/utils/scheduler.h"

namespace tolvek {

namespace {

// Devices of this much memory or less lose the live pictures too when playback begins.
constexpr int kSmallDeviceMb = 512;

} // namespace

WorkloadGate::WorkloadGate(Scheduler *scheduler) : m_scheduler(scheduler ? scheduler : &Scheduler::system()) {}

void WorkloadGate::playbackStarted()
{
    // Only the step from 0 to 1 relieves memory; a second player beside the first does not. A
    // class of 512 counts as small, 513 and 0 do not.
    if (++m_running == 1) {
        const int klasseMb = AppSettings::instance().geraeteKlasseMb;
        MemoryJanitor::instance().entlaste(QStringLiteral("Wiedergabe beginnt"),
                                           klasseMb >= 1 && klasseMb <= kSmallDeviceMb, true);
    }
    reportActivity();
}

void WorkloadGate::playbackStopped()
{
    if (m_running > 0)
        --m_running;
    reportActivity();
}

QCoro::Task<> WorkloadGate::waitUntilFree()
{
    // Read once on entry: a manual run that begins later does not release a job already waiting
    // below.
    if (m_manualRun)
        co_return;
    while (m_running > 0)
        co_await SchedulerPause{*m_scheduler, kLookAgainMs};
}

void WorkloadGate::reportActivity() const
{
    Wachhund::instance().setTaetigkeit(m_running > 0 ? QStringLiteral("Wiedergabe(%1)").arg(m_running)
                                                     : QStringLiteral("Menue"));
}

} // namespace tolvek
