/*
 * Moves the home and XDG variables and `AppPaths` into a temporary folder, and undoes this in the
 * destructor. The variables get their earlier state back, while `AppPaths` is given an empty root,
 * not an earlier one.
 */
#include "support/temp_app_root.h"

#include "core/utils/app_paths.h"

#include <QDir>

namespace tolvek::test {

namespace {
const char *const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
}

TempAppRoot::TempAppRoot()
{
    const QString base = m_dir.path();
    for (const char *name : kVariables) {
        // A variable set to an empty value is saved too; one without an entry is unset again
        // later.
        if (qEnvironmentVariableIsSet(name))
            m_savedEnv.insert(name, qgetenv(name));
        const QString folder = base + QStringLiteral("/env/") + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    AppPaths::setRoot(base);
}

TempAppRoot::~TempAppRoot()
{
    AppPaths::setRoot({});
    for (const char *name : kVariables) {
        if (m_savedEnv.contains(name))
            qputenv(name, m_savedEnv.value(name));
        else
            qunsetenv(name);
    }
}

QString TempAppRoot::supportFile(const QString &name) const
{
    return AppPaths::supportDir() + QLatin1Char('/') + name;
}

} // namespace tolvek::test
