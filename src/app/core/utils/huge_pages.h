#pragma once

#include <cstddef>

namespace tolvek {

/// The size of the pages that `adviseHugePages` asks for.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

/// Asks the system to back the whole huge pages inside the range with huge pages when they are first
/// written. The models of a big list are written once, right after they are allocated; a fault per small page
/// costs more than the parse on some machines. Does nothing where the system has no such advice.
void adviseHugePages(const void *data, size_t size);

} // namespace tolvek
