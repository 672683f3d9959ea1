#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// What the file pickers list of one folder, as full paths sorted by the lower-cased path, so that "Photos" and
/// "photos" stand together.
struct OrdnerInhalt
{
    /// The folders directly inside, hidden ones (a name beginning with ".") left out.
    QStringList ordner;
    /// The files directly inside whose lower-cased name ends in "." and one of the extensions asked for.
    QStringList dateien;
};

/// The content of `ordner`, with the files that end in one of `endungen` (lower case, without the dot). None when
/// the folder cannot be listed (gone, no folder, no permission). Reads the disk: call it off the interface thread.
std::optional<OrdnerInhalt> ordnerInhalt(const QString &ordner, const QStringList &endungen);

} // namespace tolvek
