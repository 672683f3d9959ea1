#pragma once

#include <memory>

namespace tolvek {

class PlayerEngine;

/// Makes the media engines of the players. The plain default makes libmpv engines; tests hand players a
/// factory of their own.
class EngineFactory
{
public:
    virtual ~EngineFactory() = default;

    /// A new engine, not yet initialised; nullptr when none can be made.
    virtual std::unique_ptr<PlayerEngine> create();

    /// Sets what the engine needs of the process (numbers formatted the C way) once, at start-up before
    /// other threads run; later calls do nothing.
    static void prepareProcess();
};

} // namespace tolvek
