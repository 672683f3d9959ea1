#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tolvek {

class PlayerController;

// Steps the film and the episode player take alike.

/// Sets the engine's buffer for the buffer tuner; false when the player is gone or refuses.
QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds);
/// Releases the engine in a task of its own, once its page is gone.
QCoro::Task<> controllerEntsorgen(std::shared_ptr<PlayerController> controller);
/// Seeks; a player without an engine has said why already.
QCoro::Task<> springen(std::shared_ptr<PlayerController> player, std::chrono::milliseconds stelle);

/// A first position this far before the start position means the engine ignored it.
inline constexpr std::chrono::milliseconds kDirektstartToleranz{10'000};
/// The direct-start check of the first position report after an open at `ziel`: the position to seek to when the
/// engine ignored the start position (the line "Direktstart ignoriert …" is logged), else none.
std::optional<std::chrono::milliseconds> direktstartVerfehlt(std::optional<std::chrono::milliseconds> ziel,
                                                             std::chrono::milliseconds position);

/// The start watchdog's line for `titel`, which shows nothing after `sekunden`.
QString startWaechterZeile(const QString &titel, int sekunden, bool exohalf);
/// Whether a start that shows nothing has a picture too heavy for this device's decoders.
QCoro::Task<bool> bildZuSchwer(std::shared_ptr<PlayerController> player);

} // namespace tolvek
