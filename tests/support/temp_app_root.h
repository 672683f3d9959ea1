#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace tolvek::test {

/// A throw-away application root: AppPaths, HOME and the XDG folders point into a temporary folder for
/// the lifetime of the object, so tests never touch the user's files.
class TempAppRoot
{
public:
    TempAppRoot();
    ~TempAppRoot();
    TempAppRoot(const TempAppRoot &) = delete;
    TempAppRoot &operator=(const TempAppRoot &) = delete;

    QString root() const { return m_dir.path(); }
    /// A path below the application-support folder.
    QString supportFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_savedEnv;
};

} // namespace tolvek::test
