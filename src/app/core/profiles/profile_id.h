#pragma once

#include <QString>

namespace tolvek {

/// Whether a profile id may become part of a file name: 1 to 64 characters of A-Z, a-z, 0-9, "_" and "-". Ids
/// arrive from other devices through the sync, so every file name built from one is checked first.
bool isSafeProfileId(const QString &id);

} // namespace tolvek
