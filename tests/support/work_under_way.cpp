#include "support/work_under_way.h"

#include "core/utils/file_job_queue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tolvek::test {

namespace {

// Turns in a row that found nothing to do before the work counts as ended: a turn may find the event that the
// previous one's last work posted.
constexpr int kQuietTurns = 5;

// A reply of any network manager of the application object (the process's and the maker's clients' among them).
bool networkBusy()
{
    for (const QNetworkAccessManager *manager : qApp->findChildren<QNetworkAccessManager *>())
        for (const QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
            if (reply->isRunning())
                return true;
    return false;
}

// Runs the event loop until `done` holds, noting in `handled` whether it handled anything; false when `deadline`
// passes first.
bool spinUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline, bool &handled)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        handled = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents) || handled;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

bool letWorkUnderWayEnd(int hangMs)
{
    const QDeadlineTimer deadline(hangMs);
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int quiet = 0; quiet < kQuietTurns;) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the event loop still busy after " << hangMs << " ms";
            return false;
        }
        bool busy = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pool->activeThreadCount() > 0 || networkBusy()) {
            busy = true;
            if (!spinUntil([pool] { return pool->activeThreadCount() == 0 && !networkBusy(); }, deadline, busy)) {
                ADD_FAILURE() << "workers or requests still busy after " << hangMs << " ms";
                return false;
            }
        }
        // The file work's end posts the continuation of whoever waits for it, which the next turn finds.
        auto fileWorkDone = std::make_shared<std::atomic_bool>(false);
        FileJobQueue::process().addAfterAll([fileWorkDone] { *fileWorkDone = true; });
        if (!spinUntil([&fileWorkDone] { return fileWorkDone->load(); }, deadline, busy)) {
            ADD_FAILURE() << "file work still busy after " << hangMs << " ms";
            return false;
        }
        quiet = busy ? 0 : quiet + 1;
    }
    return true;
}

} // namespace tolvek::test
