#include "features/shared/window_to_front.h"

#include "core/utils/scheduler.h"

#include <QWindow>

#include <utility>

namespace tolvek {

namespace {

// How long a window may take to come up: the program's start, a window manager giving it back from the task bar.
constexpr qint64 kWaitMs = 3000;
constexpr qint64 kStepMs = 100;

bool onScreen(const QWidget *window)
{
    const QWindow *native = window->windowHandle();
    return window->isVisible() && !window->isMinimized() && native && native->isExposed();
}

} // namespace

QCoro::Task<bool> bringWindowToFront(QPointer<QWidget> window, Scheduler &scheduler)
{
    bool forward = false;
    for (qint64 waited = 0; window; waited += kStepMs) {
        // Only a shown window: the program shows its window itself once the first screen is in, and one that was
        // closed belongs to a program that is ending.
        if (window->isVisible() && !std::exchange(forward, true)) {
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
        }
        if (onScreen(window))
            co_return true;
        if (waited >= kWaitMs)
            co_return false;
        co_await SchedulerPause{scheduler, kStepMs};
    }
    co_return false;
}

} // namespace tolvek
