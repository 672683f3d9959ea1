#pragma once

#include "features/shared/material_symbol.h"

namespace tolvek {

// Symbols of the bundled font that only the settings pages draw; named here so that the kit's widely included list
// of symbols stays as it is.
inline constexpr MaterialSymbol kSymbolFolder = MaterialSymbol(0xe2c7);
inline constexpr MaterialSymbol kSymbolCropFree = MaterialSymbol(0xe3c2);
inline constexpr MaterialSymbol kSymbolInterests = MaterialSymbol(0xe7c8);
inline constexpr MaterialSymbol kSymbolHelp = MaterialSymbol(0xe887);
inline constexpr MaterialSymbol kSymbolVpnKey = MaterialSymbol(0xe0da);
inline constexpr MaterialSymbol kSymbolDescription = MaterialSymbol(0xe873);
inline constexpr MaterialSymbol kSymbolPeople = MaterialSymbol(0xe7fb);
inline constexpr MaterialSymbol kSymbolSupportAgent = MaterialSymbol(0xf0e2);
inline constexpr MaterialSymbol kSymbolPlayCircle = MaterialSymbol(0xe1c4);
inline constexpr MaterialSymbol kSymbolWarningAmber = MaterialSymbol(0xf083);
inline constexpr MaterialSymbol kSymbolPin = MaterialSymbol(0xf045);
// the folder picker's storage places and the recordings settings
inline constexpr MaterialSymbol kSymbolPhoneAndroid = MaterialSymbol(0xe324);
inline constexpr MaterialSymbol kSymbolUsb = MaterialSymbol(0xe1e0);
inline constexpr MaterialSymbol kSymbolFolderOpen = MaterialSymbol(0xe2c8);
inline constexpr MaterialSymbol kSymbolRestore = MaterialSymbol(0xe8b3);
// the access group's playlists, their support rows, the editor card and the legal-playlists tile
inline constexpr MaterialSymbol kSymbolPlaylist = MaterialSymbol(0xe05f);
inline constexpr MaterialSymbol kSymbolPlaylistAktiv = MaterialSymbol(0xe065);
inline constexpr MaterialSymbol kSymbolChat = MaterialSymbol(0xe0cb);
inline constexpr MaterialSymbol kSymbolEntdecken = MaterialSymbol(0xe87a);
inline constexpr MaterialSymbol kSymbolPlaylistNeu = MaterialSymbol(0xe03b);
// the VPN settings' profile cards and dialog
inline constexpr MaterialSymbol kSymbolEdit = MaterialSymbol(0xe3c9);
inline constexpr MaterialSymbol kSymbolAdd = MaterialSymbol(0xe145);
// The support group's cards.
inline constexpr MaterialSymbol kSymbolBugReport = MaterialSymbol(0xe868);
inline constexpr MaterialSymbol kSymbolSpeed = MaterialSymbol(0xe9e4);
inline constexpr MaterialSymbol kSymbolMemory = MaterialSymbol(0xe322);
// the autostart page's information box
inline constexpr MaterialSymbol kSymbolInfo = MaterialSymbol(0xe88e);
// The report form's send button and its thank-you view.
inline constexpr MaterialSymbol kSymbolBerichtSenden = MaterialSymbol(0xe163);
inline constexpr MaterialSymbol kSymbolBerichtAngekommen = MaterialSymbol(0xe86c);
// The help pages' notes and their empty view.
inline constexpr MaterialSymbol kSymbolLightbulb = MaterialSymbol(0xe0f0);
inline constexpr MaterialSymbol kSymbolMenuBook = MaterialSymbol(0xea19);

} // namespace tolvek
