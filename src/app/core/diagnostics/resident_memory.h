#pragma once

#include <QString>

namespace tolvek {

/// The process's resident memory in whole MiB (truncated), read from `statm` (the process's own by default);
/// -1 when it cannot be read.
qint64 residentMb(const QString &statm = QStringLiteral("/proc/self/statm"));

} // namespace tolvek
