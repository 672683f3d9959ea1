#include "core/metadata/genre_cache.h"

#include "core/metadata/cache_json.h"

namespace tolvek {

GenreCache::GenreCache(qsizetype maxEntries, qsizetype loadCeiling)
    : m_genres(maxEntries, loadCeiling), m_file(QStringLiteral("genres.json"), cacheReader(m_genres, &readTextsById),
                                                cacheSnapshot(m_genres, &writeTextsById))
{}

GenreCache::~GenreCache() = default;

QCoro::Task<> GenreCache::init()
{
    return m_file.load();
}

std::optional<QString> GenreCache::genreFor(qint64 streamId) const
{
    const QString *genre = m_genres.find(streamId);
    return !genre || genre->isEmpty() ? std::nullopt : std::optional<QString>(*genre);
}

void GenreCache::put(qint64 streamId, std::optional<QString> genre)
{
    const QString text = genre ? genre->trimmed() : QString();
    const QString *kept = m_genres.find(streamId);
    // The same text again still makes the entry the newest; the file's order follows at the next change.
    if (!kept || *kept != text)
        m_changed = true;
    m_genres.put(streamId, text);
}

QCoro::Task<> GenreCache::save()
{
    // Kept for a later save while the file has not been looked for.
    if (!m_changed || !m_file.loadStarted())
        co_return;
    m_changed = false;
    co_await m_file.save();
}

} // namespace tolvek
