/*
 * Forwards a player's registration and its questions about the application's state to the static
 * PlayerRegistry, holding no state itself.
 */
#include "core/player/player_registration.h"

#include "core/playback/player_registry.h"

namespace tolvek {

void PlayerRegistration::add(RegistrierterPlayer *player)
{
    PlayerRegistry::anmelden(player);
}

void PlayerRegistration::remove(RegistrierterPlayer *player)
{
    PlayerRegistry::abmelden(player);
}

bool PlayerRegistration::inBackground() const
{
    return PlayerRegistry::weg();
}

bool PlayerRegistration::foregroundActive() const
{
    const std::optional<LebensPhase> phase = PlayerRegistry::letztePhase();
    // A known phase other than resumed gives false, whatever weg() says.
    return !phase || *phase == LebensPhase::resumed;
}

} // namespace tolvek
