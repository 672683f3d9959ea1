#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// The folders directly inside `ordner` that the folder pickers offer, as full paths: hidden ones (a name beginning
/// with ".") left out, sorted by the lower-cased path, so that "Photos" and "photos" stand together. None when the
/// folder cannot be listed (gone, no folder, no permission). Reads the disk: call it off the interface thread.
std::optional<QStringList> unterordner(const QString &ordner);

} // namespace tolvek
