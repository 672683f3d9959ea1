#pragma once

#include <QByteArray>

namespace tolvek::bench {

// Generated provider replies and playlists, shaped like the real ones, for the parse benchmarks and the
// first-use runner.

/// A live-stream list reply of a panel: every field a panel sends, numbers partly as texts, escaped slashes.
QByteArray liveReply(int count);
/// A film list reply of a panel.
QByteArray vodReply(int count);
/// An m3u_plus playlist as panels write it: 60 % live channels, 25 % films, 15 % episodes.
QByteArray playlist(int entries);

} // namespace tolvek::bench
