#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Encrypted synchronisation of profiles, favourites and progress between devices. Plain default until the sync
/// subsystem exists: nothing to pull or upload.
class SyncService : public Seam<SyncService>
{
public:
    virtual ~SyncService() = default;
    virtual QCoro::Task<> pullAndMerge() { co_return; }
    virtual void startPeriodic() {}
    virtual QCoro::Task<> flush() { co_return; }
    virtual QCoro::Task<> holenWennNeuer() { co_return; }
    /// Local sync data changed: an upload is due.
    virtual void scheduleUpload() {}
    /// The profile list changed: an upload starts at once, without waiting for it.
    virtual void pushNow() {}
};

} // namespace tolvek
