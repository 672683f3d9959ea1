#include "core/storage/unterordner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tolvek {

std::optional<QStringList> unterordner(const QString &ordner)
{
    // An empty listing and a refused one look alike to QDir: ask whether the folder can be read and entered first.
    const QFileInfo info(ordner);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QStringList pfade;
    const QFileInfoList eintraege =
        QDir(ordner).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &eintrag : eintraege)
        if (!eintrag.fileName().startsWith(QLatin1Char('.')))
            pfade << eintrag.absoluteFilePath();
    // Names equal but for case keep one order, whatever order the disk gives.
    std::sort(pfade.begin(), pfade.end(), [](const QString &a, const QString &b) {
        const QString x = a.toLower();
        const QString y = b.toLower();
        return x != y ? x < y : a < b;
    });
    return pfade;
}

} // namespace tolvek
