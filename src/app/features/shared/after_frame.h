#pragma once

#include <QObject>
#include <functional>

namespace tolvek {

/// Runs `fn` once the event loop has come round again, with pending layouts applied, so that it sees the
/// geometry of the next frame. Dropped when `context` is destroyed first.
void afterFrame(QObject *context, std::function<void()> fn);

/// How many `afterFrame` calls have neither run nor been dropped yet; lets tests wait for them.
int pendingAfterFrameCalls();

} // namespace tolvek
