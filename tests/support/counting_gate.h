#pragma once

#include "core/metadata/workload_gate.h"

namespace tolvek::test {

/// A workload gate that only counts the playbacks reported to it.
class CountingGate final : public WorkloadGate
{
public:
    void playbackStarted() override { ++gestartet; }
    void playbackStopped() override { ++gestoppt; }
    int gestartet = 0;
    int gestoppt = 0;
};

} // namespace tolvek::test
