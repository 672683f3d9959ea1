#include "core/metadata/genre_cache.h"

#include "core/metadata/cache_json.h"

namespace tolvek {

GenreCache::GenreCache()
    : m_file(QStringLiteral("genres.json"), cacheReader(m_genres, &readTextsById),
             cacheSnapshot(m_genres, &writeTextsById))
{}

GenreCache::~GenreCache() = default;

QCoro::Task<> GenreCache::init()
{
    return m_file.load();
}

std::optional<QString> GenreCache::genreFor(qint64 streamId) const
{
    const auto it = m_genres.constFind(streamId);
    return it == m_genres.cend() || it->isEmpty() ? std::nullopt : std::optional<QString>(*it);
}

void GenreCache::put(qint64 streamId, std::optional<QString> genre)
{
    const QString text = genre ? genre->trimmed() : QString();
    const auto it = m_genres.constFind(streamId);
    if (it != m_genres.cend() && *it == text)
        return;
    m_genres.insert(streamId, text);
    m_changed = true;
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
