#pragma once

namespace tolvek {

/// Loads the TLS backend on a worker. The first https request otherwise loads it on the interface thread, which
/// at start delays the first picture by the time the backend and its libraries take to load.
void tlsImHintergrundLaden();

} // namespace tolvek
