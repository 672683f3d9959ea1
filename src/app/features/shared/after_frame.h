#pragma once

#include <QObject>
#include <coroutine>
#include <functional>

namespace tolvek {

/// Runs `fn` once the event loop has come round again, with pending layouts applied, so that it sees the
/// geometry of the next frame. Dropped when `context` is destroyed first.
void afterFrame(QObject *context, std::function<void()> fn);

/// `co_await NextFrame{}` resumes once the current frame is done, through `afterFrame`. It always resumes, so a
/// screen that awaited it checks afterwards (QPointer) that it still exists.
struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};

/// How many `afterFrame` calls have neither run nor been dropped yet; lets tests wait for them.
int pendingAfterFrameCalls();

} // namespace tolvek
