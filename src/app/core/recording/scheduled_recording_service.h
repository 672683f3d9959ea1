#pragma once

#include "core/recording/recording_task.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace tolvek {

/// Recordings set for now or a later time. Plain default until the recordings subsystem exists: none are kept
/// and nothing records.
class ScheduledRecordingService : public Seam<ScheduledRecordingService>
{
public:
    virtual ~ScheduledRecordingService() = default;
    virtual QCoro::Task<> init() { co_return; }

    /// Stores the recording of `streamId` (at `streamUrl`) from `start` to `end`. When the start is not in the
    /// future and the end is, it starts at once and its task is answered (owned by the service); a failed start,
    /// a start in the future or an end that passed answer none. Failures are not thrown.
    virtual QCoro::Task<RecordingTask *> schedule(QString channelName, qint64 streamId, QString streamUrl,
                                                  QString title, QDateTime start, QDateTime end)
    {
        Q_UNUSED(channelName);
        Q_UNUSED(streamId);
        Q_UNUSED(streamUrl);
        Q_UNUSED(title);
        Q_UNUSED(start);
        Q_UNUSED(end);
        co_return nullptr;
    }
};

} // namespace tolvek
