#pragma once

namespace tolvek {

/// Makes the web engine's view the trailer view of this program.
void installiereTrailerWebView();

} // namespace tolvek
