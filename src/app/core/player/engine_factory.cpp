#include "core/player/engine_factory.h"

#include "core/player/engine_module.h"

#include <clocale>
#include <mutex>

namespace tolvek {

EngineFactory::EngineFactory(EngineModule *module) : m_module(module) {}

EngineModule &EngineFactory::module()
{
    return m_module ? *m_module : EngineModule::process();
}

std::unique_ptr<PlayerEngine> EngineFactory::create()
{
    prepareProcess();
    const EngineModuleApi *api = module().api();
    return std::unique_ptr<PlayerEngine>(api ? api->createEngine() : nullptr);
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
    std::call_once(once, [] { std::setlocale(LC_NUMERIC, "C"); });
}

} // namespace tolvek
