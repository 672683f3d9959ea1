#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Frame-time probe of the performance automatics. Plain default until the diagnostics subsystem exists: no probe.
class PerfProbe : public Seam<PerfProbe>
{
public:
    virtual ~PerfProbe() = default;
    virtual void start() {}
};

} // namespace tolvek
