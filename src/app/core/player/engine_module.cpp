/*
 * Loads the engine library once and keeps its function table or the reason for failure. The first
 * call of api() or error() does the work, and other threads that call meanwhile wait for it. A
 * failed attempt is final, because the once-flag is spent either way.
 */
#include "core/player/engine_module.h"

#include "core/utils/eigener_ordner.h"

#include <QLibrary>

namespace tolvek {

namespace {

QString &processPath()
{
    static QString path;
    return path;
}

} // namespace

EngineModule::EngineModule(QString path) : m_path(std::move(path)) {}

// The library is never unloaded: engines, their renderers and the threads that end them run its code.
EngineModule::~EngineModule() = default;

EngineModule &EngineModule::process()
{
    static EngineModule module(processPath());
    return module;
}

void EngineModule::setProcessPath(QString path)
{
    // process() copies this path when it builds the module, so a later change no longer reaches
    // it.
    processPath() = std::move(path);
}

const EngineModuleApi *EngineModule::api()
{
    std::call_once(m_once, [this] {
        load();
        // Set last, so a thread that reads true finds the table and the error text final.
        m_settled = true;
    });
    return m_api;
}

QString EngineModule::error()
{
    api();
    return m_error;
}

void EngineModule::load()
{
    m_tried = true;
    const QString path = m_path.isEmpty() ? eigenerOrdner() + QLatin1Char('/') + kFileName : m_path;
    m_library = std::make_unique<QLibrary>(path);
    // Load hints take effect only when set before load().
    m_library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_library->load()) {
        m_error = QStringLiteral("Die Medien-Engine laesst sich nicht laden: %1").arg(m_library->errorString());
        return;
    }
    const auto entry = reinterpret_cast<EngineModuleEntryFn>(m_library->resolve(kEngineModuleEntry));
    const EngineModuleApi *api = entry ? entry() : nullptr;
    if (!api) {
        m_error = QStringLiteral("Die Medien-Engine %1 hat keinen Einstiegspunkt").arg(path);
        return;
    }
    if (api->version != kEngineModuleApiVersion) {
        m_error = QStringLiteral("Die Medien-Engine %1 passt nicht zu diesem Programm (Version %2 statt %3)")
                      .arg(path)
                      .arg(api->version)
                      .arg(kEngineModuleApiVersion);
        return;
    }
    m_api = api;
}

} // namespace tolvek
