/*
 * Collects the accepted files below one folder by a recursion that appends to a single shared
 * list. The entry function cleans and checks the root, then walk calls itself for each subfolder.
 * Both limits are tested once, on entering a folder.
 */
#include "core/library/local_walk.h"

#include "core/library/private_library.h"

#include <QDir>
#include <QFileInfo>

namespace tolvek {

namespace {

// The folder of a file below the source, "/" between parts and none in front; empty at the top.
QString relativeFolder(const QString &root, const QString &parent)
{
    if (root.size() >= parent.size())
        return {};
    // With root /media and parent /media/a/b the rest is /a/b, which ends as a/b.
    QString rest = parent.mid(root.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest;
}

void walk(const QString &root, const QString &folder, int depth, const std::function<bool(const QString &)> &fits,
          QList<MediaEntry> &found)
{
    // The root is depth 0. A folder entered at exactly 5,000 entries is still listed in full, so
    // the result can exceed that number.
    if (depth > kLocalWalkMaxDepth || found.size() > kLocalWalkMaxEntries)
        return;
    const QDir dir(folder);
    if (!dir.isReadable())
        return;
    // Files come before subfolders, so a folder's own files are taken before its subfolders use up
    // the limit.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &info : entries) {
        if (info.isDir()) {
            walk(root, info.filePath(), depth + 1, fits, found);
            continue;
        }
        const QString name = info.fileName();
        if (!fits(name))
            continue;
        MediaEntry entry;
        entry.name = name;
        entry.isImage = PrivateLibrary::isImage(name);
        entry.file = info.filePath();
        const qint64 size = info.size();
        if (size >= 0)
            entry.size = size;
        entry.folder = relativeFolder(root, info.path());
        found.append(std::move(entry));
    }
}

} // namespace

QList<MediaEntry> walkLocalFolder(const QString &root, const std::function<bool(const QString &)> &fits)
{
    QList<MediaEntry> found;
    // A trailing slash goes here; a root that is no folder gives an empty list.
    const QString clean = QDir::cleanPath(root);
    if (!QFileInfo(clean).isDir())
        return found;
    walk(clean, clean, 0, fits, found);
    return found;
}

} // namespace tolvek
