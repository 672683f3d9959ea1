#pragma once

#include "core/metadata/cache_entries.h"
#include "core/metadata/cache_file.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// The genre texts of films by stream id ("Action, Drama"), an empty text when none was found, kept in
/// "genres.json". The film lists read it; the metadata lookups fill it. It holds at most `maxEntries` genres, or as
/// many as its file held up to `loadCeiling`, more once the collectors size it to their catalogue; past that, those put
/// longest ago go.
class GenreCache : public Seam<GenreCache>
{
public:
    explicit GenreCache(qsizetype maxEntries = CacheEntries<qint64, QString>::kStandardBound,
                        qsizetype loadCeiling = CacheEntries<qint64, QString>::kCatalogueCeiling);
    virtual ~GenreCache();

    /// Loads the stored genres once per process; every call resolves once they are read. Never fails.
    virtual QCoro::Task<> init();
    /// The genre text; none when the film was not looked up or has no genre.
    std::optional<QString> genreFor(qint64 streamId) const;
    /// True when the film was looked up, also without a genre.
    bool has(qint64 streamId) const { return m_genres.contains(streamId); }
    /// Keeps the trimmed text, none as the empty text, as the newest entry; the cache counts as changed only when the
    /// text differs.
    void put(qint64 streamId, std::optional<QString> genre);
    /// Writes all genres, off the interface thread, when something changed since the last save.
    QCoro::Task<> save();
    /// The film collector's catalogue holds this many films: the bound grows to twice that (it never shrinks), so that
    /// a pass never evicts what an earlier one collected.
    void fassen(qsizetype filme) { m_genres.mindestensFassen(2 * filme); }
    /// A copy of the stored genres, for a worker thread.
    CacheEntries<qint64, QString> kopie() const { return m_genres; }

private:
    CacheEntries<qint64, QString> m_genres;
    bool m_changed = false;
    CacheFile m_file;
};

} // namespace tolvek
