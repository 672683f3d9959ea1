#pragma once

#include "core/utils/key_codes.h"

#include <array>

namespace tolvek {

/// The keys that confirm: Select, Enter and Numpad Enter, as logical key codes. A game pad's button A confirms
/// too where the platform reports it; Qt has no key for it.
inline constexpr std::array<int, 3> kOkTasten{LogicalKey::select, LogicalKey::enter, LogicalKey::numpadEnter};

/// One of `kOkTasten`: what types a letter of the on-screen keyboard (held long, its capital).
bool istOkTaste(int key);

/// A confirming key, or Space: what skips the intro or presses a button.
bool istAktivierTaste(int key);

} // namespace tolvek
