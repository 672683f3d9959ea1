/*
 * Runs player calls as coroutines that swallow std::exception, so a failing engine shows up as
 * false or not at all.
 */
#include "player/wiedergabe_hilfen.h"

#include "player/player_controller.h"

namespace tolvek {

using std::chrono::milliseconds;

QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds)
{
    if (!player)
        co_return false;
    try {
        co_await player->setBufferSecs(seconds);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

// The shared_ptr is taken by value: the coroutine frame owns it and keeps the controller alive
// until dispose() has finished.
QCoro::Task<> controllerEntsorgen(std::shared_ptr<PlayerController> controller)
{
    try {
        co_await controller->dispose();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> springen(std::shared_ptr<PlayerController> player, milliseconds stelle)
{
    try {
        co_await player->seek(stelle);
    } catch (const std::exception &) {
    }
}

QCoro::Task<> pausieren(std::shared_ptr<PlayerController> player)
{
    try {
        co_await player->pause();
    } catch (const std::exception &) {
    }
}

} // namespace tolvek
