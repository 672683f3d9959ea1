#pragma once

#include <functional>
#include <memory>

namespace tolvek {

class BufferTuner;
class Clock;
class PlayerController;
class Scheduler;

/// A page's engine and its buffer tuner: the engine is made on first use (or handed over by the page that played
/// it before), the tuner sets its buffer, and both are released when the page goes, the engine in a task of its
/// own once it says so.
class PlayerHalter
{
public:
    using Machen = std::function<std::unique_ptr<PlayerController>()>;

    /// How the engine is released: disposed, or stopped first and then disposed (a page that leaves its engine
    /// playing until it goes).
    enum class Freigabe { entsorgen, anhaltenUndEntsorgen };

    /// `live` picks the live or the film buffer the tuner starts from.
    PlayerHalter(Machen machen, bool live, Clock &clock, Scheduler &scheduler, Freigabe freigabe = Freigabe::entsorgen);
    ~PlayerHalter();
    PlayerHalter(const PlayerHalter &) = delete;
    PlayerHalter &operator=(const PlayerHalter &) = delete;

    /// Goes on with `player`, made by another page, instead of making one; only before the first use.
    void uebernehmen(std::shared_ptr<PlayerController> player);
    /// The engine; made on first use.
    PlayerController &player();
    /// The engine when it is made; shared by work that may outlive the page.
    const std::shared_ptr<PlayerController> &vorhanden() const { return m_player; }
    /// The buffer tuner of the engine; made on first use.
    BufferTuner &tuner();
    /// The tuner when it is made.
    BufferTuner *tunerVorhanden() const { return m_tuner.get(); }
    /// Sets the engine's buffer to `sekunden` without waiting.
    void pufferAnheben(int sekunden);
    /// Ends the tuner and releases the engine; afterwards neither is there.
    void freigeben();

private:
    Machen m_machen;
    const bool m_live;
    Clock &m_clock;
    Scheduler &m_scheduler;
    const Freigabe m_freigabe;
    std::shared_ptr<PlayerController> m_player;
    std::unique_ptr<BufferTuner> m_tuner;
};

} // namespace tolvek
