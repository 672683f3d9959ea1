/*
 * Opens the application library, compares its contract version with this runner's, and forwards
 * calls through the function pointers it resolves. load() has to succeed first; until then the
 * calls that need the library answer with fallbacks instead of crashing.
 */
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
    // Shared by both checks below: a missing version function and a missing entry point give the
    // same message.
    const QString noEntry =
        QStringLiteral("Die Anwendungsbibliothek hat keinen Einstiegspunkt: ") + m_library.fileName();
    const auto version = reinterpret_cast<TolvekAppVersionFn>(m_library.resolve(TOLVEK_APP_VERSION_SYMBOL));
    if (!version) {
        m_error = noEntry;
        return false;
    }
    // The version before the entry points: a library of another contract may lack those of this one.
    if (const int found = version(); found != TOLVEK_HOST_API_VERSION) {
        m_error = QStringLiteral("Die Anwendungsbibliothek passt nicht zu diesem Programm (Version %1 statt %2).")
                      .arg(found)
                      .arg(TOLVEK_HOST_API_VERSION);
        return false;
    }
    const auto entry = reinterpret_cast<TolvekAppEntryFn>(m_library.resolve(TOLVEK_APP_ENTRY_SYMBOL));
    const auto tvScale = reinterpret_cast<TolvekAppTvScaleFn>(m_library.resolve(TOLVEK_APP_TV_SCALE_SYMBOL));
    const auto startText = reinterpret_cast<TolvekAppStartTextFn>(m_library.resolve(TOLVEK_APP_START_TEXT_SYMBOL));
    if (!entry || !tvScale || !startText) {
        m_error = noEntry;
        return false;
    }
    // Stored only once all three are resolved, so a failed first load leaves every pointer null.
    m_entry = entry;
    m_tvScale = tvScale;
    m_startText = startText;
    return true;
}

bool AppLoader::applyTvScale() const
{
    // Any answer other than 1 counts as no TV mode, as does a library that is not loaded.
    return m_tvScale && m_tvScale() == 1;
}

int AppLoader::start(const TolvekHost &host) const
{
    // -1 means nothing was run, distinct from 0 for started.
    return m_entry ? m_entry(&host) : -1;
}

QString AppLoader::startText(int answer) const
{
    const char *text = m_startText ? m_startText(answer) : nullptr;
    // A null or empty text gives the built-in German sentence; fromUtf8 copies, so the library's
    // buffer is not kept.
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("Die Anwendung konnte nicht gestartet werden.");
}

} // namespace tolvek::runner
