#pragma once

#include "core/metadata/cache_entries.h"
#include "core/metadata/cache_file.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// The German age ratings of films ("m<stream id>") and series ("s<series id>"): 0, 6, 12, 16 or 18, or −1 when
/// none was found, kept in "fsk_ratings.json". The lists' and searches' child filters read it; the metadata
/// lookups fill it. It holds at most `maxEntries` ratings, or as many as its file held up to `loadCeiling`, more once
/// the collectors size it to their catalogue; past that, those put longest ago go.
class FskCache : public Seam<FskCache>
{
public:
    explicit FskCache(qsizetype maxEntries = CacheEntries<QString, int>::kStandardBound,
                      qsizetype loadCeiling = CacheEntries<QString, int>::kCatalogueCeiling);
    virtual ~FskCache();

    /// Loads the stored ratings once per process; every call resolves once they are read. Never fails.
    virtual QCoro::Task<> init();
    /// The stored value of `key`; none when it was not looked up yet.
    virtual std::optional<int> lookup(const QString &key) const;

    /// The rating of a film; none when it is unknown or was not looked up.
    std::optional<int> movieFsk(qint64 streamId) const { return rated(movieKey(streamId)); }
    /// The rating of a series; none when it is unknown or was not looked up.
    std::optional<int> seriesFsk(qint64 seriesId) const { return rated(seriesKey(seriesId)); }
    /// True when the film was looked up, also without a rating.
    bool hasMovie(qint64 streamId) const { return lookup(movieKey(streamId)).has_value(); }
    bool hasSeries(qint64 seriesId) const { return lookup(seriesKey(seriesId)).has_value(); }
    /// Keeps the rating, none as "looked up, none", as the newest entry; written by the next `save`.
    void putMovie(qint64 streamId, std::optional<int> age);
    void putSeries(qint64 seriesId, std::optional<int> age);
    /// The collectors' catalogues hold this many films or series: the bound grows to twice both together (it never
    /// shrinks), so that one kind's pass never evicts what the other's collected and every entry is asked once.
    void filmeFassen(qsizetype anzahl);
    void serienFassen(qsizetype anzahl);
    /// Writes all ratings, off the interface thread.
    QCoro::Task<> save();
    /// A copy of the stored values, for a worker thread.
    CacheEntries<QString, int> kopie() const { return m_ratings; }

    static QString movieKey(qint64 streamId) { return QStringLiteral("m%1").arg(streamId); }
    static QString seriesKey(qint64 seriesId) { return QStringLiteral("s%1").arg(seriesId); }

private:
    std::optional<int> rated(const QString &key) const
    {
        const std::optional<int> value = lookup(key);
        return value && *value >= 0 ? value : std::nullopt;
    }

    CacheEntries<QString, int> m_ratings;
    qsizetype m_filme = 0;
    qsizetype m_serien = 0;
    CacheFile m_file;
};

} // namespace tolvek
