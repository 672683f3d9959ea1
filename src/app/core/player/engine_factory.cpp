#include "core/player/engine_factory.h"

#include "core/player/mpv_engine.h"

#include <clocale>
#include <mutex>

namespace tolvek {

std::unique_ptr<PlayerEngine> EngineFactory::create()
{
    prepareProcess();
    return MpvEngine::create();
}

void EngineFactory::prepareProcess()
{
    // libmpv refuses to start unless numbers are formatted the C way. setlocale is not thread-safe, so it
    // runs once, early, and never again while engines or workers run.
    static std::once_flag once;
    std::call_once(once, [] { std::setlocale(LC_NUMERIC, "C"); });
}

} // namespace tolvek
