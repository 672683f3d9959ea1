#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>
#include <memory>

namespace tolvek {

class PlayerController;

// Steps every player with an engine of its own takes alike.

/// Sets the engine's buffer for the buffer tuner; false when the player is gone or refuses.
QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds);
/// Releases the engine in a task of its own, once its page is gone.
QCoro::Task<> controllerEntsorgen(std::shared_ptr<PlayerController> controller);
/// Seeks; a player without an engine has said why already.
QCoro::Task<> springen(std::shared_ptr<PlayerController> player, std::chrono::milliseconds stelle);
/// Pauses; a player without an engine has said why already.
QCoro::Task<> pausieren(std::shared_ptr<PlayerController> player);

} // namespace tolvek
