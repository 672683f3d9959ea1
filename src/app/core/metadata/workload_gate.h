#pragma once

#include "core/utils/seam.h"

namespace tolvek {

/// Counts running playbacks so that background metadata work can wait while any runs. The plain default only
/// counts; the metadata subsystem adds the waiting and the memory relief.
class WorkloadGate : public Seam<WorkloadGate>
{
public:
    virtual ~WorkloadGate() = default;
    virtual void playbackStarted() { ++m_running; }
    /// Never below 0.
    virtual void playbackStopped()
    {
        if (m_running > 0)
            --m_running;
    }
    int running() const { return m_running; }

private:
    int m_running = 0;
};

} // namespace tolvek
