#pragma once

#include <QCoro/QCoroTask>
#include <QPromise>

#include <deque>
#include <memory>

namespace tolvek {

/// A first-in, first-out lock for coroutines on one thread: work that must not overlap (writes of one file, a
/// one-time opening) awaits `lock()` and holds the returned guard until it is done. Waiters are let in in the
/// order in which they asked.
class AsyncMutex
{
public:
    /// Holds the lock until it is destroyed; movable so that it can be handed out of a task.
    class Guard
    {
    public:
        Guard(Guard &&other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard();

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) {}
        AsyncMutex *m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    /// Resolves once every earlier holder and waiter has released the lock.
    QCoro::Task<Guard> lock();

    bool isLocked() const { return m_locked; }

private:
    void release();

    bool m_locked = false;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};

} // namespace tolvek
