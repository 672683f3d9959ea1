#pragma once

namespace tolvek::bench {

/// Makes the process's application object (a widget application on the offscreen platform) unless one exists,
/// so that widget benchmarks and event loops work in any order of the benchmarks.
void ensureApplication();

} // namespace tolvek::bench
