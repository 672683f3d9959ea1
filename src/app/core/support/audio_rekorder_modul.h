#pragma once

namespace tolvek {

/// Makes the recorder module beside the program the source of voice recordings. The module, and Qt Multimedia with
/// it, loads when the chat first asks whether it can record; when it cannot load (an installation without Qt
/// Multimedia), the chat offers no recording and says why.
void installiereAudioRekorderModul();

} // namespace tolvek
