#pragma once

namespace tolvek::runner {

/// Keeps the C library's heap to two arenas, unless the environment already sets their number. Called first thing
/// in a process, before any other thread allocates.
void limitHeapArenas();

} // namespace tolvek::runner
