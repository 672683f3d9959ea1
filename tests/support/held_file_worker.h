#pragma once

#include "core/utils/file_job_queue.h"

#include <QSemaphore>

#include <memory>

namespace tolvek::test {

/// Holds the crash-safe file work: every file job queued after this is made waits until `release`, so that a test
/// sees what a caller does while its save or read has not finished. Jobs queued before it run first.
class HeldFileWorker final
{
public:
    HeldFileWorker()
    {
        // The gates outlive this object: the held job may still be leaving `acquire` when the test ends.
        FileJobQueue::process().addExclusive([held = m_held, open = m_open] {
            held->release();
            open->acquire();
        });
        m_held->acquire();
    }
    HeldFileWorker(const HeldFileWorker &) = delete;
    HeldFileWorker &operator=(const HeldFileWorker &) = delete;
    ~HeldFileWorker() { release(); }

    /// Lets the queued file work run.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_open->release();
    }

private:
    std::shared_ptr<QSemaphore> m_held = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace tolvek::test
