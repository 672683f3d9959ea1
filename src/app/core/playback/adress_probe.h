#pragma once

#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace tolvek {

class Scheduler;

/// How long the account request may take before the server counts as not reachable.
inline constexpr qint64 kAdressFristMs = 6'000;

/// What an answer to the account request says about the provider's server: false when it could not be
/// reached (connection failed or timed out), none when the request was cancelled, else true: the server
/// answered, even if with an error.
std::optional<bool> adressUrteil(const ProviderResult<XtreamAccount> &antwort);

/// Asks the provider's account with a time-out of 6 seconds on `scheduler`; only an Xtream access can be
/// asked, any other kind answers none.
QCoro::Task<std::optional<bool>> frageAdresse(XtreamConfig config, Scheduler &scheduler);

} // namespace tolvek
