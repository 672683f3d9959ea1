#pragma once

#include "core/metadata/cache_file.h"
#include "core/metadata/stream_quality.h"
#include "core/utils/quality_variants.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMutex>

namespace tolvek {

class Clock;

/// The picture qualities the live player last measured, by stream id, kept in "stream_quality.json" for 30 days.
/// Once loaded it is the source of the measured heights by which the channel bundling ranks variants; that source
/// is asked from worker threads too, so its reads and this store's changes meet under a lock.
class StreamQualityCache : public Seam<StreamQualityCache>, public MeasuredHeights
{
public:
    /// How long a measurement counts.
    static constexpr qint64 kMaxAgeMs = 30LL * 24 * 3600 * 1000;
    /// Bit rates closer than this to the stored one are the same measurement.
    static constexpr int kSignificantKbps = 300;
    /// Far more streams than one watches in 30 days; past it the oldest measurements go.
    static constexpr qsizetype kMaxEntries = 20'000;

    /// Tests install their own store; the measured heights are installed by `init`.
    using Seam<StreamQualityCache>::install;

    explicit StreamQualityCache(const Clock *clock = nullptr);
    ~StreamQualityCache() override;

    /// Loads the file once, dropping measurements older than 30 days, and installs this store as the source of
    /// measured heights. Never fails.
    virtual QCoro::Task<> init();
    /// The last measurement of `streamId`; none when it was never measured.
    virtual std::optional<StreamQuality> quality(qint64 streamId) const;
    /// Keeps the measurement of `streamId` and rewrites the file, but only for a stream without one, another height
    /// or a bit rate `kSignificantKbps` or more apart; write errors are ignored.
    virtual QCoro::Task<> record(qint64 streamId, StreamQuality quality);

    std::optional<int> heightOf(qint64 streamId) const override;

private:
    void keepBound();

    const Clock &m_clock;
    /// Changed on the interface thread only, always under the lock; read there without it.
    QHash<qint64, StreamQuality> m_entries;
    mutable QMutex m_lock;
    /// The time the file's measurements are aged against, taken once when the load starts.
    qint64 m_loadNowMs = 0;
    CacheFile m_file;
};

} // namespace tolvek
