#pragma once

#include "features/shared/trailer_web_modul_api.h"

namespace tolvek {

/// Loads the web module at `pfad` and gives its entry; nullptr, with a warning in the log, when it cannot be used.
/// Call it on the interface thread: it first makes the shared OpenGL context the web engine needs.
TrailerWebEintrag ladeTrailerWebModul(const QString &pfad);

/// Makes the web module's view the trailer view of this program. The module, and the web engine with it, loads
/// when the first trailer opens; when it cannot load, trailers show the watch-page offer.
void installiereTrailerWebModul();

} // namespace tolvek
