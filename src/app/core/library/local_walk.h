#pragma once

#include "core/library/library_scanner.h"

#include <functional>

namespace tolvek {

/// The files below `root` whose names `fits` accepts: the root and four levels of folders, a folder entered only
/// while at most 5,000 entries were found, symbolic links never followed, unreadable folders skipped. Blocking:
/// callers run it on a worker, so that a slow mount does not hold the screen.
QList<MediaEntry> walkLocalFolder(const QString &root, const std::function<bool(const QString &)> &fits);

constexpr int kLocalWalkMaxDepth = 4;
constexpr qsizetype kLocalWalkMaxEntries = 5000;

} // namespace tolvek
