#pragma once

#include "core/library/library_types.h"

#include <QList>
#include <QString>

#include <optional>

// The text of "private_library.json". Both directions are pure and run on any thread.

namespace tolvek::libraryfile {

/// The categories of a file's text, in file order, their credentials as stored (sealed or plain, not opened);
/// none when the text is not a JSON object or holds a value of the wrong type.
std::optional<QList<PrivateCategory>> read(const QString &text);

/// The compact JSON of `categories`, keys in the file's order. The credentials are written as the sources hold
/// them: the caller puts the sealed texts in.
QString write(const QList<PrivateCategory> &categories);

} // namespace tolvek::libraryfile
