#pragma once

#include <QtGlobal>

namespace tolvek::bench {

// What the process holds, for the memory figures of the benchmarks.

/// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
qint64 statusKb(const char *field);
/// Bytes the C heap has handed out and not taken back, whether from its arena or mapped on their own.
qint64 heapBytes();
/// Sets the kernel's high-water mark of the resident set ("VmHWM:") back to the present size.
bool resetPeak();

} // namespace tolvek::bench
