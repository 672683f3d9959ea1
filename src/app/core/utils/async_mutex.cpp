/*
 * Passes one lock between coroutines by finishing a promise per waiter. `lock` takes a free lock
 * at once or queues; a guard's end calls `release`, which wakes the oldest waiter or clears the
 * flag. The flag stays set throughout a handover.
 */
#include "core/utils/async_mutex.h"

#include <QCoro/QCoroFuture>

namespace tolvek {

AsyncMutex::Guard &AsyncMutex::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        // Overwriting the pointer without this release would leave the old mutex locked for good.
        if (m_mutex)
            m_mutex->release();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

AsyncMutex::Guard::~Guard()
{
    if (m_mutex)
        m_mutex->release();
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock()
{
    if (!m_locked) {
        m_locked = true;
        co_return Guard(this);
    }
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    const QFuture<void> ready = turn->future();
    m_waiters.push_back(std::move(turn));
    co_await ready;
    // The releasing holder passed the lock on without unlocking, so nobody can have slipped in between.
    co_return Guard(this);
}

void AsyncMutex::release()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    const std::shared_ptr<QPromise<void>> next = std::move(m_waiters.front());
    m_waiters.pop_front();
    next->finish();
}

} // namespace tolvek
