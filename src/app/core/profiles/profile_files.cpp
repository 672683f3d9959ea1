/*
 * Builds the paths of the profile store's files and hands them to the crash-safe read, write and
 * delete functions. An unset folder or an unusable id ends before any file work: reads then give
 * no content, and writes and deletions give false without a log line. Writes and deletions that do
 * start pass through one wrapper, which logs a failure and hands the result on unchanged.
 */
#include "core/profiles/profile_files.h"

#include "core/config/category_order_store.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_id.h"

#include <QDir>
#include <QFileInfo>

namespace tolvek {

namespace {

QCoro::Task<bool> nothingWritten()
{
    co_return false;
}

QCoro::Task<SafeRead> nothingRead()
{
    co_return SafeRead{true, false, std::nullopt};
}

// Only the file's name reaches the log: the folder holds the user's name.
QCoro::Task<bool> logged(QCoro::Task<bool> job, QString what, QString path)
{
    // The parameters are taken by value, so they live in the coroutine's frame for as long as the
    // job is awaited.
    const bool ok = co_await std::move(job);
    if (!ok)
        CrashLog::note(QStringLiteral("PROFILE %1 fehlgeschlagen: %2").arg(what, QFileInfo(path).fileName()));
    co_return ok;
}

QCoro::Task<bool> removed(QString path)
{
    if (path.isEmpty())
        return nothingWritten();
    return logged(removeSafe(path), QStringLiteral("Loeschen"), path);
}

} // namespace

QString ProfileFiles::storeFile() const
{
    return m_dir.isEmpty() ? QString() : QDir(m_dir).filePath(QStringLiteral("profiles.json"));
}

QString ProfileFiles::backupFile() const
{
    return m_dir.isEmpty() ? QString() : QDir(m_dir).filePath(QStringLiteral("profiles.bak.json"));
}

QString ProfileFiles::dataFile(const QString &id) const
{
    // The id is checked before it enters a path: "a/b" gives an empty name, and the callers below
    // take that as nothing to do.
    if (m_dir.isEmpty() || !isSafeProfileId(id))
        return {};
    return QDir(m_dir).filePath(QStringLiteral("profile_%1.json").arg(id));
}

QCoro::Task<SafeRead> ProfileFiles::readStore(std::function<bool(const QString &)> valid) const
{
    if (m_dir.isEmpty())
        return nothingRead();
    return readSafe(storeFile(), std::move(valid), backupFile());
}

QCoro::Task<bool> ProfileFiles::writeStore(QString text) const
{
    if (m_dir.isEmpty())
        return nothingWritten();
    return logged(writeSafe(storeFile(), std::move(text), backupFile()), QStringLiteral("Schreiben"), storeFile());
}

QCoro::Task<bool> ProfileFiles::writeBackup(QString text) const
{
    if (m_dir.isEmpty())
        return nothingWritten();
    return logged(writeSafe(backupFile(), std::move(text), QString()), QStringLiteral("Schreiben"), backupFile());
}

QCoro::Task<SafeRead> ProfileFiles::readData(const QString &id) const
{
    const QString file = dataFile(id);
    if (file.isEmpty())
        return nothingRead();
    return readSafe(file, {}, QString());
}

QCoro::Task<bool> ProfileFiles::writeData(const QString &id, QString text) const
{
    const QString file = dataFile(id);
    if (file.isEmpty())
        return nothingWritten();
    return logged(writeSafe(file, std::move(text), QString()), QStringLiteral("Schreiben"), file);
}

QCoro::Task<bool> ProfileFiles::removeData(const QString &id) const
{
    return removed(dataFile(id));
}

QCoro::Task<bool> ProfileFiles::removeCategoryOrder(const QString &id) const
{
    // The category-order store names its own files; they lie in the same folder.
    const QString file = m_dir.isEmpty() ? QString() : CategoryOrderStore::fileFor(id);
    if (file.isEmpty())
        return nothingWritten();
    // The path is a parameter, not a capture: a parameter is kept in the coroutine's frame, while
    // a capture would die with the temporary lambda at the end of this statement.
    return [](QString main) -> QCoro::Task<bool> {
        const bool mainGone = co_await removed(main);
        // Awaited on its own, so the copy is deleted even when deleting the main file failed.
        const bool backupGone = co_await removed(main + QStringLiteral(".bak"));
        co_return mainGone &&backupGone;
    }(file);
}

} // namespace tolvek
