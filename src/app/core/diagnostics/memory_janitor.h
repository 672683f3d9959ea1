#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Sizes the image cache to the device memory. Plain default until the diagnostics subsystem exists: nothing is watched.
class MemoryJanitor : public Seam<MemoryJanitor>
{
public:
    virtual ~MemoryJanitor() = default;
    virtual void start() {}
};

} // namespace tolvek
