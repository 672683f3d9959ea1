#pragma once

#include <QCoro/QCoroTask>
#include <optional>

namespace tolvek {

/// Whether the device is a television box (true, false, or none when unknown). The start-up switches a
/// first start on such a box to remote-control operation. A desktop computer is never one.
QCoro::Task<std::optional<bool>> isAndroidTv();

} // namespace tolvek
