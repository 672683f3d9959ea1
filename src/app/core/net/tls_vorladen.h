#pragma once

#include <QFuture>

namespace tolvek {

/// Loads the TLS backend on a worker, once per process; the returned future finishes when it is loaded. The first
/// https request otherwise loads it on the interface thread, which blocks the interface for the time the backend
/// and its libraries take to load.
QFuture<void> tlsImHintergrundLaden();

} // namespace tolvek
