#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Sizes the image cache to the device memory. Plain default until the diagnostics subsystem exists: nothing is
/// watched.
class MemoryJanitor : public Seam<MemoryJanitor>
{
public:
    virtual ~MemoryJanitor() = default;
    virtual void start() {}
    /// Releases decoded images after a change of view; `reason` goes into the log.
    virtual void entlaste(const QString &reason) { Q_UNUSED(reason); }
};

} // namespace tolvek
