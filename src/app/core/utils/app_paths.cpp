/*
 * Resolves the support, temp and downloads folders, either from the platform's standard locations
 * or below a root kept in one function-local static. The root is read on each call, so `setRoot`
 * changes later results but not paths already handed out. The plain support location and the
 * platform's downloads folder are returned without being created.
 */
#include "core/utils/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tolvek {

namespace {

QString &rootOverride()
{
    static QString root;
    return root;
}

QString ensured(const QString &path)
{
    // mkpath also succeeds for a folder that already exists, so an empty result means an empty
    // input or a failed creation.
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

// The support folder holds credentials and the log: only its owner may enter it.
QString ownerOnly(const QString &path)
{
    constexpr QFileDevice::Permissions kOwner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Rewritten only when a group or other bit is set: 0755 becomes 0700, 0700 stays untouched.
    if (!path.isEmpty() && (QFile::permissions(path) & kOthers))
        QFile::setPermissions(path, kOwner);
    return path;
}

} // namespace

QString AppPaths::supportDir()
{
    return ownerOnly(ensured(supportDirLocation()));
}

QString AppPaths::supportDirLocation()
{
    if (!rootOverride().isEmpty())
        return rootOverride() + QStringLiteral("/support");
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::tempDir()
{
    if (!rootOverride().isEmpty())
        return ensured(rootOverride() + QStringLiteral("/temp"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp"));
}

QString AppPaths::downloadsDir()
{
    if (!rootOverride().isEmpty())
        return ensured(rootOverride() + QStringLiteral("/downloads"));
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void AppPaths::setRoot(const QString &root)
{
    rootOverride() = root;
}

} // namespace tolvek
