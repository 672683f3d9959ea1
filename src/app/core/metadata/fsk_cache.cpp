/*
 * Keeps age ratings of films and series in one bounded map under prefixed keys and leaves loading
 * and saving to a cache file bound to that map.
 */
#include "core/metadata/fsk_cache.h"

#include "core/metadata/cache_json.h"

namespace tolvek {

namespace {

// Stored for a lookup that found no rating, so that it differs from a key never asked; `rated`
// filters it out as negative.
constexpr int kNone = -1;

} // namespace

FskCache::FskCache(qsizetype maxEntries, qsizetype loadCeiling)
    : m_ratings(maxEntries, loadCeiling),
      m_file(QStringLiteral("fsk_ratings.json"), cacheReader(m_ratings, &readIntegerMembers),
             cacheSnapshot(m_ratings, &writeIntegerMembers))
{}

FskCache::~FskCache() = default;

QCoro::Task<> FskCache::init()
{
    return m_file.load();
}

std::optional<int> FskCache::lookup(const QString &key) const
{
    const int *value = m_ratings.find(key);
    return value ? std::optional<int>(*value) : std::nullopt;
}

void FskCache::putMovie(qint64 streamId, std::optional<int> age)
{
    m_ratings.put(movieKey(streamId), age.value_or(kNone));
}

void FskCache::putSeries(qint64 seriesId, std::optional<int> age)
{
    m_ratings.put(seriesKey(seriesId), age.value_or(kNone));
}

void FskCache::filmeFassen(qsizetype anzahl)
{
    m_filme = anzahl;
    // With 150,000 films and 20,000 series the bound becomes at least 340,000; a smaller sum
    // leaves it unchanged.
    m_ratings.mindestensFassen(2 * (m_filme + m_serien));
}

void FskCache::serienFassen(qsizetype anzahl)
{
    m_serien = anzahl;
    m_ratings.mindestensFassen(2 * (m_filme + m_serien));
}

QCoro::Task<> FskCache::save()
{
    return m_file.save();
}

} // namespace tolvek
