#pragma once

namespace tolvek {

/// The application's lifecycle as the rest of the program sees it.
enum class LebensPhase { resumed, inactive, hidden, paused, detached };

} // namespace tolvek
