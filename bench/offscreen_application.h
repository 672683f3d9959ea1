#pragma once

namespace tolvek::bench {

/// Makes the process's application, offscreen unless a platform is set, when none exists yet. Benchmarks that
/// need an event loop or widgets call it; it lives as long as the process.
void ensureApplication();

} // namespace tolvek::bench
