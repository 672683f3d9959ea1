#include "features/shared/after_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <memory>

namespace tolvek {

namespace {

int g_pending = 0;

// Counts a call as pending for as long as the timer holds its callback, whether it runs or is dropped.
struct PendingCall
{
    PendingCall() { ++g_pending; }
    ~PendingCall() { --g_pending; }
    PendingCall(const PendingCall &) = delete;
    PendingCall &operator=(const PendingCall &) = delete;
};

} // namespace

void afterFrame(QObject *context, std::function<void()> fn)
{
    auto pending = std::make_shared<PendingCall>();
    QTimer::singleShot(0, context, [pending, fn = std::move(fn)] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        fn();
    });
}

void NextFrame::await_suspend(std::coroutine_handle<> handle) const
{
    afterFrame(QCoreApplication::instance(), [handle] { handle.resume(); });
}

int pendingAfterFrameCalls()
{
    return g_pending;
}

} // namespace tolvek
