#include "core/utils/detached_task.h"

#include "core/diagnostics/crash_log.h"

namespace tolvek {

namespace {

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        CrashLog::write(QStringLiteral("Zone"), QString::fromUtf8(e.what()), CrashLog::aktuellerStapel());
    } catch (...) {
        CrashLog::write(QStringLiteral("Zone"), QStringLiteral("unbekannte Ausnahme"), CrashLog::aktuellerStapel());
    }
}

} // namespace

void startDetached(QCoro::Task<> task)
{
    // The returned task may be dropped: the coroutine keeps running until it ends.
    guarded(std::move(task));
}

} // namespace tolvek
