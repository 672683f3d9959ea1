#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tolvek {

class EngineModule;
class PlayerEngine;

/// Makes the media engines of the players. The plain default makes libmpv engines from the engine module,
/// which it loads with the first engine; tests hand players a factory of their own.
class EngineFactory
{
public:
    /// Engines from `module`; nullptr means the process's module.
    explicit EngineFactory(EngineModule *module = nullptr);
    virtual ~EngineFactory() = default;

    /// A new engine, not yet initialised; nullptr when none can be made (see `unavailableReason`). The first
    /// call loads the engine module on a worker thread, so that the interface goes on meanwhile.
    virtual QCoro::Task<std::unique_ptr<PlayerEngine>> create();
    /// Why `create` gives none, for the user; empty when nothing is known.
    virtual QString unavailableReason();

    /// Sets what the engine needs of the process (numbers formatted the C way; the signals that end the program
    /// left to the program) once, at start-up before other threads run; later calls do nothing.
    static void prepareProcess();

private:
    EngineModule &module();

    EngineModule *m_module;
};

} // namespace tolvek
