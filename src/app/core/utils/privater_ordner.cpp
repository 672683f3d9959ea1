/*
 * Makes the folder path, then checks what stands there, because mkpath also succeeds when the
 * folder already exists.
 */
#include "core/utils/privater_ordner.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvek {

std::optional<QString> privaterOrdner(const QString &basis, const QString &name)
{
    if (basis.isEmpty())
        return std::nullopt;
    const QString pfad = QDir(basis).filePath(name);
    if (!QDir().mkpath(pfad))
        return std::nullopt;
    struct stat info
    {};
    const QByteArray nativ = QFile::encodeName(pfad);
    // lstat reports on a link itself, so a link to a folder fails S_ISDIR; chmod would follow it
    // and therefore comes last.
    if (::lstat(nativ.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        ::chmod(nativ.constData(), S_IRWXU) != 0)
        return std::nullopt;
    return pfad;
}

} // namespace tolvek
