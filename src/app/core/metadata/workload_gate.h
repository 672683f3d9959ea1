#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace tolvek {

class Scheduler;

/// Lets background work yield to playback: every player screen (and every open detail page) reports when its
/// playback starts and ends, and background jobs wait before each step until nothing plays. The first playback
/// also relieves picture memory, and the count is the activity text of the watchdog's heartbeat. A user-started
/// full metadata run lifts the waiting and the cap of automatic runs. For the interface thread.
class WorkloadGate : public Seam<WorkloadGate>
{
public:
    static constexpr qsizetype kCapForAuto = 400;
    static constexpr qint64 kLookAgainMs = 2000;

    /// Null takes the event loop's timers.
    explicit WorkloadGate(Scheduler *scheduler = nullptr);
    virtual ~WorkloadGate() = default;

    virtual void playbackStarted();
    /// Never below 0.
    virtual void playbackStopped();
    int running() const { return m_running; }

    /// Resolves once nothing plays, looking every 2 seconds; at once during a manual run (as it stands at the call).
    QCoro::Task<> waitUntilFree();
    /// The list, or its first 400 items for an automatic run.
    template <class T> QList<T> capForAuto(const QList<T> &items) const
    {
        return m_manualRun || items.size() <= kCapForAuto ? items : items.first(kCapForAuto);
    }

    bool manualRun() const { return m_manualRun; }
    /// Set by a collector for the duration of a user-started full run.
    void setManualRun(bool on) { m_manualRun = on; }

private:
    void reportActivity() const;

    Scheduler *m_scheduler;
    int m_running = 0;
    bool m_manualRun = false;
};

} // namespace tolvek
