#pragma once

namespace tolvek {

class RegistrierterPlayer;

/// How an engine player meets the player registry: it registers in `init`, unregisters in `dispose`, and
/// asks whether the application is in the background. The plain default is the registry itself.
class PlayerRegistration
{
public:
    virtual ~PlayerRegistration() = default;

    virtual void add(RegistrierterPlayer *player);
    virtual void remove(RegistrierterPlayer *player);
    /// The application is in the background: players refuse to open streams.
    virtual bool inBackground() const;
    /// The application is in the foreground and active (true before the first lifecycle phase).
    virtual bool foregroundActive() const;
};

} // namespace tolvek
