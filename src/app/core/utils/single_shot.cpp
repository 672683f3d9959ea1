/*
 * Restarts and cancels by serial number: a scheduled callback is not taken back, it finds a newer
 * serial and does nothing.
 */
#include "core/utils/single_shot.h"

#include "core/utils/scheduler.h"

namespace tolvek {

void SingleShot::start(qint64 ms, std::function<void()> fn)
{
    const quint64 serial = ++m_serial;
    m_active = true;
    m_scheduler->nachMs(ms, m_context, [this, serial, fn = std::move(fn)] {
        if (serial != m_serial)
            return;
        // Cleared before the call, so that `fn` may start the timer again.
        m_active = false;
        fn();
    });
}

void SingleShot::cancel()
{
    ++m_serial;
    m_active = false;
}

} // namespace tolvek
