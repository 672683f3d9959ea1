#include "core/utils/app_paths.h"

#include <QDir>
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
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

} // namespace

QString AppPaths::supportDir()
{
    if (!rootOverride().isEmpty())
        return ensured(rootOverride() + QStringLiteral("/support"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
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
