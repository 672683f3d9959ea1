#pragma once

#include "core/recording/recording_task.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace tolvek {

/// What became of a recording that was asked for.
struct RecordingOutcome
{
    enum class Kind {
        /// Nothing here records: the answer of a program without a recordings service.
        notAvailable,
        /// Stored; it starts by itself at its start.
        armed,
        /// Runs now as `task`.
        started,
        /// Not stored, or its start failed: `reason` says why.
        failed,
    };
    Kind kind = Kind::notAvailable;
    /// The running recording (with `started`), owned by the service.
    RecordingTask *task = nullptr;
    /// Why it failed (with `failed`); may be empty when the service knows no reason.
    QString reason;

    static RecordingOutcome armed() { return {Kind::armed, nullptr, {}}; }
    static RecordingOutcome started(RecordingTask *task) { return {Kind::started, task, {}}; }
    static RecordingOutcome failed(QString reason) { return {Kind::failed, nullptr, std::move(reason)}; }
};

/// Recordings set for now or a later time. The plain default keeps none and answers every request with
/// "not available", so that no screen claims a recording that nothing makes.
class ScheduledRecordingService : public Seam<ScheduledRecordingService>
{
public:
    virtual ~ScheduledRecordingService() = default;
    virtual QCoro::Task<> init() { co_return; }

    /// Stores the recording of `streamId` (at `streamUrl`) from `start` to `end`: started at once when the start is
    /// not in the future and the end is, else armed for its start. Failures are answered, never thrown.
    virtual QCoro::Task<RecordingOutcome> schedule(QString channelName, qint64 streamId, QString streamUrl,
                                                   QString title, QDateTime start, QDateTime end)
    {
        Q_UNUSED(channelName);
        Q_UNUSED(streamId);
        Q_UNUSED(streamUrl);
        Q_UNUSED(title);
        Q_UNUSED(start);
        Q_UNUSED(end);
        co_return RecordingOutcome{};
    }
};

} // namespace tolvek
