#pragma once

#include "core/utils/safe_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <string>

// Reading, writing and counting the writes of the metadata stores' files.

namespace tolvek::test {

inline bool writeMetadataFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// The file's text; empty when it cannot be read.
inline std::string metadataFileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

/// Counts the renames over one file, each one finished write of it, and fails them on demand.
class CountedWrites final : public SafeFileCalls
{
public:
    explicit CountedWrites(QString path) : m_path(std::move(path)) { Seam<SafeFileCalls>::install(this); }
    ~CountedWrites() override { Seam<SafeFileCalls>::install(nullptr); }
    bool renameOver(const QString &from, const QString &to) override
    {
        if (to != m_path)
            return SafeFileCalls::renameOver(from, to);
        if (failing)
            return false;
        ++writes;
        return SafeFileCalls::renameOver(from, to);
    }
    std::atomic<int> writes = 0;
    std::atomic<bool> failing = false;

private:
    QString m_path;
};

} // namespace tolvek::test
