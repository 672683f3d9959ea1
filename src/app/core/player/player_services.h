#pragma once

#include <memory>

namespace tolvek {

class Clock;
class EngineFactory;
class PlayerRegistration;
class PlayerSettings;
class Scheduler;
class WrappedAddressResolver;

/// What an engine player needs from the rest of the program, one concern each. Empty members take the
/// program's own; tests replace the ones they need.
struct PlayerServices
{
    std::shared_ptr<PlayerRegistration> registration;
    std::shared_ptr<PlayerSettings> settings;
    std::shared_ptr<EngineFactory> engines;
    std::shared_ptr<WrappedAddressResolver> resolver;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;

    /// These services with the program's own in place of every empty member.
    PlayerServices completed() const;
};

} // namespace tolvek
