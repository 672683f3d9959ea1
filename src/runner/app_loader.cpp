#include "app_loader.h"

#include <QCoreApplication>

namespace tolvek::runner {

AppLoader::AppLoader(const QString &path) : m_library(path) {}

QString AppLoader::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libApp.so");
}

bool AppLoader::load()
{
    if (!m_library.load()) {
        m_error = QStringLiteral("Die Anwendungsbibliothek fehlt: ") + m_library.errorString();
        return false;
    }
    const auto version = reinterpret_cast<TolvekAppVersionFn>(m_library.resolve(TOLVEK_APP_VERSION_SYMBOL));
    m_entry = reinterpret_cast<TolvekAppEntryFn>(m_library.resolve(TOLVEK_APP_ENTRY_SYMBOL));
    if (!version || !m_entry) {
        m_entry = nullptr;
        m_error = QStringLiteral("Die Anwendungsbibliothek hat keinen Einstiegspunkt: ") + m_library.fileName();
        return false;
    }
    if (const int found = version(); found != TOLVEK_HOST_API_VERSION) {
        m_entry = nullptr;
        m_error = QStringLiteral("Die Anwendungsbibliothek passt nicht zu diesem Programm (Version %1 statt %2).")
                      .arg(found)
                      .arg(TOLVEK_HOST_API_VERSION);
        return false;
    }
    return true;
}

int AppLoader::start(const TolvekHost &host) const
{
    return m_entry ? m_entry(&host) : -1;
}

} // namespace tolvek::runner
