#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tolvek {

// How recordings and downloads are named on disk.

/// `title` made safe as a file name: each of < > : " / \ | ? * and every control character becomes "_", runs of
/// white space one blank, leading and trailing dots and blanks go, and the name stops at 200 UTF-8 bytes; `ersatz`
/// when nothing is left.
QString sichererName(const QString &title, const QString &ersatz);

/// The extension of a stream address: the text after the last "." of its last path segment when it is 1 to 4
/// letters or digits, in lower case; else "mp4".
QString endungAusAdresse(const QString &address);

/// `ext` in lower case when it is 1 to 4 letters or digits; else "mp4".
QString endungOderMp4(const QString &ext);

/// The start of a live recording in its file name: "yyyy-MM-dd_HH-mm".
QString zeitStempel(const QDateTime &start);

/// "<folder>/<name>.<ext>", or with " (2)", " (3)" … before the extension while that name is on disk, has a
/// ".part" beside it or is `belegt`. With `teilFortsetzen` a ".part" beside a free name does not count: a download
/// that stopped there continues in it. Empty when the result would not lie directly in `folder`.
QString eindeutigesZiel(const QString &folder, const QString &name, const QString &ext,
                        const std::function<bool(const QString &)> &belegt, bool teilFortsetzen = false);

/// The key of a file in the recordings index: "<containing folder>/<file name>", or the file name alone when the
/// path has no folder.
QString indexSchluessel(const QString &file);

} // namespace tolvek
