/*
 * Completes a set of player services: an empty shared pointer gets a default object, a null clock
 * or scheduler the system one, and services already given pass through.
 */
#include "core/player/player_services.h"

#include "core/player/engine_factory.h"
#include "core/player/player_registration.h"
#include "core/player/player_settings.h"
#include "core/player/wrapped_address_resolver.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

namespace tolvek {

namespace {

template <class T> std::shared_ptr<T> oderStandard(const std::shared_ptr<T> &service)
{
    // Built on the first call for each T, even if that call brings a service, and then shared by
    // later callers without one.
    static const std::shared_ptr<T> standard = std::make_shared<T>();
    return service ? service : standard;
}

} // namespace

PlayerServices PlayerServices::completed() const
{
    return {oderStandard(registration), oderStandard(settings),           oderStandard(engines),
            oderStandard(resolver),     clock ? clock : &Clock::system(), scheduler ? scheduler : &Scheduler::system()};
}

} // namespace tolvek
