#pragma once

#include <QCoro/QCoroTask>

namespace tolvek {

/// Starts a task without awaiting it. A failure that escapes the task is written to the diagnostic log
/// as a "Zone" record instead of being lost or crossing the event loop.
void startDetached(QCoro::Task<> task);

} // namespace tolvek
