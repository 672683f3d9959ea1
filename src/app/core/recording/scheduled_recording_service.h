#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Recordings set for a later time. Plain default until the recordings subsystem exists: none are kept.
class ScheduledRecordingService : public Seam<ScheduledRecordingService>
{
public:
    virtual ~ScheduledRecordingService() = default;
    virtual QCoro::Task<> init() { co_return; }
};

} // namespace tolvek
