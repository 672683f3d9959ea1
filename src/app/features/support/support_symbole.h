#pragma once

#include "features/shared/material_symbol.h"

namespace tolvek {

// Symbols of the bundled font that only the support chat draws; named here so that the kit's widely included list
// of symbols stays as it is.
inline constexpr MaterialSymbol kSymbolLink = MaterialSymbol(0xe157);
inline constexpr MaterialSymbol kSymbolCloudOff = MaterialSymbol(0xe2c1);
inline constexpr MaterialSymbol kSymbolPersonOff = MaterialSymbol(0xe510);
inline constexpr MaterialSymbol kSymbolMic = MaterialSymbol(0xe029);
inline constexpr MaterialSymbol kSymbolSend = MaterialSymbol(0xe163);

} // namespace tolvek
