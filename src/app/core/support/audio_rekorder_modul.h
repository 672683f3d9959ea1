#pragma once

namespace tolvek {

/// Makes the recorder module beside the program the source of voice recordings. The module, and Qt Multimedia with
/// it, loads when the first recording starts; when it cannot load, no recording starts.
void installiereAudioRekorderModul();

} // namespace tolvek
