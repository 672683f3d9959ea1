#include "core/player/engine_factory.h"

#include "core/player/engine_module.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <clocale>
#include <mutex>

namespace tolvek {

EngineFactory::EngineFactory(EngineModule *module) : m_module(module) {}

EngineModule &EngineFactory::module()
{
    return m_module ? *m_module : EngineModule::process();
}

QCoro::Task<std::unique_ptr<PlayerEngine>> EngineFactory::create()
{
    prepareProcess();
    EngineModule *engineModule = &module();
    // Loading runs the dynamic loader over libmpv and FFmpeg for a noticeable while: not on the interface thread.
    if (!engineModule->settled())
        co_await QtConcurrent::run([engineModule] { engineModule->api(); });
    const EngineModuleApi *api = engineModule->api();
    co_return std::unique_ptr<PlayerEngine>(api ? api->createEngine() : nullptr);
}

QString EngineFactory::unavailableReason()
{
    return module().error();
}

void EngineFactory::prepareProcess()
{
    // libmpv refuses to start unless numbers are formatted the C way. setlocale is not thread-safe, so it
    // runs once, early, and never again while engines or workers run.
    static std::once_flag once;
    std::call_once(once, [] {
        std::setlocale(LC_NUMERIC, "C");
        // The engine may play its sound through SDL, which would otherwise take SIGINT and SIGTERM for an event
        // queue that nobody reads: the program would play on instead of ending.
        qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    });
}

} // namespace tolvek
