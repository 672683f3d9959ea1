#pragma once

#include "core/metadata/stream_quality.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Measured picture qualities of streams. Plain default until the metadata subsystem exists: nothing measured,
/// and a recorded measurement is not kept.
class StreamQualityCache : public Seam<StreamQualityCache>
{
public:
    virtual ~StreamQualityCache() = default;
    virtual QCoro::Task<> init() { co_return; }
    /// The last measurement of `streamId`; none when it was never measured.
    virtual std::optional<StreamQuality> quality(qint64 streamId) const
    {
        Q_UNUSED(streamId);
        return std::nullopt;
    }
    /// Keeps the measurement of `streamId`; write errors are ignored.
    virtual QCoro::Task<> record(qint64 streamId, StreamQuality quality)
    {
        Q_UNUSED(streamId);
        Q_UNUSED(quality);
        co_return;
    }
};

} // namespace tolvek
