#pragma once

#include <QString>

namespace tolvek {

/// The kind of the configured access: an Xtream Codes account, an M3U playlist, a Stalker portal or the
/// public broadcaster's media library.
enum class SourceKind { xtream, m3u, stalker, ard };

/// The stored form: "xtream", "m3u", "stalker" or "ard".
QString sourceKindName(SourceKind kind);
/// Reads a stored form back; every text other than "m3u", "stalker" and "ard" is an Xtream account.
SourceKind sourceKindFrom(const QString &stored);

} // namespace tolvek
