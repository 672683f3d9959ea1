#pragma once

namespace tolvek {

/// Forgets the remembered whole film list (`VodLibrary`) and whole series list (`SeriesLibrary`) of the access, so
/// that their next use fetches them again and nothing of the old lists stays in memory.
void gesamtlistenVergessen();

} // namespace tolvek
