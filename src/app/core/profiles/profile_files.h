#pragma once

#include "core/utils/safe_file.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tolvek {

/// The files of the profile store in the application-support folder: "profiles.json" with its copy
/// "profiles.bak.json", one data file "profile_<id>.json" per profile, and the removal of a profile's category
/// order. The one writer of these files: every write is crash-safe (`writeSafe`) and runs in call order on the
/// file worker, and reads and deletions queue behind the writes before them. Failures are logged.
class ProfileFiles
{
public:
    /// Files below `dir`; while it is empty (before the store's first load) nothing is read or written.
    explicit ProfileFiles(QString dir = {}) : m_dir(std::move(dir)) {}

    QString dir() const { return m_dir; }
    QString storeFile() const;
    QString backupFile() const;
    /// "<dir>/profile_<id>.json"; empty while the folder is unset or when the id is not safe as a file name.
    QString dataFile(const QString &id) const;

    /// Reads "profiles.json"; when it is missing or refused by `valid`, the backup, which then replaces it.
    QCoro::Task<SafeRead> readStore(std::function<bool(const QString &)> valid) const;
    /// Writes the store text to "profiles.json", then the same text to "profiles.bak.json". False when the main
    /// file could not be replaced.
    QCoro::Task<bool> writeStore(QString text) const;
    /// Writes the store text to "profiles.bak.json" only.
    QCoro::Task<bool> writeBackup(QString text) const;

    /// Reads a profile's data file. A data file has no backup of its own.
    QCoro::Task<SafeRead> readData(const QString &id) const;
    QCoro::Task<bool> writeData(const QString &id, QString text) const;
    /// Deletes a profile's data file; false when it is still there.
    QCoro::Task<bool> removeData(const QString &id) const;
    /// Deletes a profile's category order and its backup copy; false when one is still there.
    QCoro::Task<bool> removeCategoryOrder(const QString &id) const;

private:
    QString m_dir;
};

} // namespace tolvek
