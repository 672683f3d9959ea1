#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace tolvek::test {

/// While held, no work handed to the global thread pool (QtConcurrent::run) starts: its one thread waits here.
/// A test sees what the caller does before a worker has finished, however fast or slow the machine is.
class HeldWorkerPool
{
public:
    HeldWorkerPool() : m_pool(QThreadPool::globalInstance()), m_threads(m_pool->maxThreadCount())
    {
        // A thread finishing older work finds too many running and ends; so nothing runs past the held one.
        m_pool->setMaxThreadCount(1);
        // The gates outlive this object: the held thread may still be leaving `acquire` when the test ends.
        m_pool->start([started = m_started, open = m_open] {
            started->release();
            open->acquire();
        });
        m_started->acquire();
    }
    HeldWorkerPool(const HeldWorkerPool &) = delete;
    HeldWorkerPool &operator=(const HeldWorkerPool &) = delete;
    ~HeldWorkerPool() { release(); }

    /// Lets the queued work run.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_open->release();
        m_pool->setMaxThreadCount(m_threads);
    }

private:
    QThreadPool *m_pool;
    int m_threads;
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace tolvek::test
