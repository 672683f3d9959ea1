/*
 * Makes a page's engine and buffer tuner on demand and takes them down together. The tuner is
 * built on the engine, so asking for the tuner first makes the engine too. Raising the buffer and
 * releasing the engine run as detached tasks that the caller does not wait for.
 */
#include "player/player_halter.h"

#include "core/playback/buffer_tuner.h"
#include "core/utils/detached_task.h"
#include "player/player_controller.h"
#include "player/wiedergabe_hilfen.h"

#include <QPointer>

namespace tolvek {

namespace {

QCoro::Task<> pufferHeben(QPointer<PlayerController> player, int seconds)
{
    co_await pufferSetzen(player, seconds);
}

// Stopping may fail (an engine that never started); releasing runs anyway.
QCoro::Task<> anhaltenUndEntsorgen(std::shared_ptr<PlayerController> player)
{
    // The coroutine's own shared pointer keeps the engine alive across both waits, after the
    // holder has let go of it.
    try {
        QCoro::Task<> stopping = player->stop();
        co_await std::move(stopping);
    } catch (...) {
    }
    try {
        QCoro::Task<> releasing = player->dispose();
        co_await std::move(releasing);
    } catch (...) {
    }
}

} // namespace

PlayerHalter::PlayerHalter(Machen machen, bool live, Clock &clock, Scheduler &scheduler, Freigabe freigabe)
    : m_machen(std::move(machen)), m_live(live), m_clock(clock), m_scheduler(scheduler), m_freigabe(freigabe)
{}

PlayerHalter::~PlayerHalter()
{
    freigeben();
}

void PlayerHalter::uebernehmen(std::shared_ptr<PlayerController> player)
{
    // An engine already here stays, and the one handed in is ignored.
    if (!m_player)
        m_player = std::move(player);
}

PlayerController &PlayerHalter::player()
{
    if (!m_player)
        m_player = m_machen();
    return *m_player;
}

BufferTuner &PlayerHalter::tuner()
{
    if (!m_tuner) {
        // The setter holds a weak pointer, so it does not keep the engine alive.
        QPointer<PlayerController> player(&this->player());
        auto setter = [player](int seconds) { return pufferSetzen(player, seconds); };
        m_tuner = std::make_unique<BufferTuner>(setter, m_live, &m_clock, &m_scheduler);
    }
    return *m_tuner;
}

void PlayerHalter::pufferAnheben(int sekunden)
{
    startDetached(pufferHeben(QPointer<PlayerController>(&player()), sekunden));
}

void PlayerHalter::freigeben()
{
    // The tuner goes first because its setter works on the engine released below. A second call
    // finds both empty and does nothing.
    if (m_tuner) {
        m_tuner->dispose();
        m_tuner.reset();
    }
    // The engine goes with its own task: the page is gone, it is released when the engine says so.
    if (m_player && m_freigabe == Freigabe::anhaltenUndEntsorgen)
        startDetached(anhaltenUndEntsorgen(std::move(m_player)));
    else if (m_player)
        startDetached(controllerEntsorgen(std::move(m_player)));
    m_player.reset();
}

} // namespace tolvek
