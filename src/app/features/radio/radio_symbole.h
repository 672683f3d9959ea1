#pragma once

#include "features/shared/material_symbol.h"
#include "features/shared/player_symbole.h"

namespace tolvek {

// Symbols of the bundled font that only the radio screens draw; named here so that the kit's widely included list
// of symbols stays as it is.
inline constexpr MaterialSymbol kSymbolAdd = MaterialSymbol(0xe145);
inline constexpr MaterialSymbol kSymbolAddCircle = MaterialSymbol(0xe147);
inline constexpr MaterialSymbol kSymbolCheckCircle = MaterialSymbol(0xe86c);
inline constexpr MaterialSymbol kSymbolSort = MaterialSymbol(0xe164);
inline constexpr MaterialSymbol kSymbolSkipPrevious = MaterialSymbol(0xe045);

} // namespace tolvek
