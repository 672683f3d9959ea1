#pragma once

namespace tolvek::runner {

/// Notes on standard error how long after the start the program reached `phase`, when the start benchmark asks for
/// it: its watcher puts its own start (CLOCK_MONOTONIC, nanoseconds) into TOLVEK_START_T0_NS. Costs nothing otherwise.
/// The runner and the application library both note their steps with it.
void startStamp(const char *phase);

} // namespace tolvek::runner
