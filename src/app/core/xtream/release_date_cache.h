#pragma once

#include "core/metadata/cache_entries.h"
#include "core/metadata/cache_file.h"
#include "core/xtream/provider_seams.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

/// The release dates of films by stream id as "YYYY-MM-DD", an empty text when none was found, kept in
/// "release_dates.json". The provider's film details and the metadata lookups fill it; the film lists read it. It
/// holds at most `maxEntries` dates, or as many as its file held up to `loadCeiling`, more once the collectors size it
/// to their catalogue; past that, those put longest ago go.
class ReleaseDateCache final : public ReleaseDateSink
{
public:
    explicit ReleaseDateCache(qsizetype maxEntries = CacheEntries<qint64, QString>::kStandardBound,
                              qsizetype loadCeiling = CacheEntries<qint64, QString>::kCatalogueCeiling);
    ~ReleaseDateCache() override;

    static ReleaseDateCache &instance();
    /// The process's cache, as the facade's release-date sink takes it.
    static std::shared_ptr<ReleaseDateCache> shared();

    /// Loads the stored dates once per process; every call resolves once they are read. Never fails.
    QCoro::Task<> init();
    /// The stored date; none when the film was not looked up, has no date or its text is no date.
    std::optional<QDate> dateFor(qint64 streamId) const;
    /// True when the film was looked up, also without a date.
    bool has(qint64 streamId) const { return m_dates.contains(streamId); }
    /// Keeps the date, none (or an invalid date) as the empty text, as the newest entry; written by the next `save`.
    void put(qint64 streamId, std::optional<QDate> date) override;
    /// Writes all dates, off the interface thread.
    QCoro::Task<> save();
    /// The film collector's catalogue holds this many films: the bound grows to twice that (it never shrinks), so that
    /// a pass never evicts what an earlier one collected.
    void fassen(qsizetype filme) { m_dates.mindestensFassen(2 * filme); }
    /// A copy of the stored dates, for a worker thread.
    CacheEntries<qint64, QString> kopie() const { return m_dates; }

private:
    CacheEntries<qint64, QString> m_dates;
    CacheFile m_file;
};

} // namespace tolvek
