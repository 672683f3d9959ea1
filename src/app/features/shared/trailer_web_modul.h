#pragma once

namespace tolvek {

/// Makes the web module's view the trailer view of this program. The module, and the web engine with it, loads
/// when the first trailer opens; when it cannot load, trailers show the watch-page offer.
void installiereTrailerWebModul();

} // namespace tolvek
