#pragma once

#include <QString>

namespace tolvek {

/// The kind of the current provider access.
enum class SourceKind { xtream, m3u, stalker, ard };

/// The stored form: "xtream", "m3u", "stalker" or "ard".
QString sourceKindName(SourceKind kind);
/// Exactly "m3u", "stalker" or "ard" give those kinds; every other text gives `xtream`.
SourceKind sourceKindFrom(const QString &stored);

} // namespace tolvek
