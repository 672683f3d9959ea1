#pragma once

#include "features/shared/material_symbol.h"

namespace tolvek {

// Symbols of the bundled font that only the library screens draw; named here so that the kit's widely included list
// of symbols stays as it is.
inline constexpr MaterialSymbol kSymbolOrdner = MaterialSymbol(0xe2c7);
inline constexpr MaterialSymbol kSymbolLan = MaterialSymbol(0xeb2f);
inline constexpr MaterialSymbol kSymbolCloud = MaterialSymbol(0xe2bd);
inline constexpr MaterialSymbol kSymbolStorage = MaterialSymbol(0xe1db);
inline constexpr MaterialSymbol kSymbolFolderShared = MaterialSymbol(0xe2c9);
inline constexpr MaterialSymbol kSymbolNewFolder = MaterialSymbol(0xe2cc);
inline constexpr MaterialSymbol kSymbolNetworkCheck = MaterialSymbol(0xe640);
inline constexpr MaterialSymbol kSymbolPlus = MaterialSymbol(0xe145);
inline constexpr MaterialSymbol kSymbolTickCircle = MaterialSymbol(0xe86c);
inline constexpr MaterialSymbol kSymbolPhotoLibrary = MaterialSymbol(0xe413);
inline constexpr MaterialSymbol kSymbolMehr = MaterialSymbol(0xe5d4);
// The image viewer's previous and next photo: the font's previous and next track.
inline constexpr MaterialSymbol kSymbolVorigesBild = MaterialSymbol(0xe045);
inline constexpr MaterialSymbol kSymbolNaechstesBild = MaterialSymbol(0xe044);

} // namespace tolvek
