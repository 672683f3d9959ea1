#pragma once

#include "features/shared/material_symbol.h"

namespace tolvek {

// Symbols of the bundled font that only the players draw; named here so that the kit's widely
// included list of symbols stays as it is.
inline constexpr MaterialSymbol kSymbolFirstPage = MaterialSymbol(0xe5dc);
inline constexpr MaterialSymbol kSymbolLastPage = MaterialSymbol(0xe5dd);
inline constexpr MaterialSymbol kSymbolFastRewind = MaterialSymbol(0xe020);
inline constexpr MaterialSymbol kSymbolFullscreen = MaterialSymbol(0xe5d0);
inline constexpr MaterialSymbol kSymbolFullscreenExit = MaterialSymbol(0xe5d1);
inline constexpr MaterialSymbol kSymbolHighQuality = MaterialSymbol(0xe024);
inline constexpr MaterialSymbol kSymbolSkipNext = MaterialSymbol(0xe044);

} // namespace tolvek
