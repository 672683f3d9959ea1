#include "core/metadata/fsk_cache.h"

#include "core/metadata/cache_json.h"

namespace tolvek {

namespace {

constexpr int kNone = -1;

} // namespace

FskCache::FskCache()
    : m_file(QStringLiteral("fsk_ratings.json"), cacheReader(m_ratings, &readIntegerMembers),
             cacheSnapshot(m_ratings, &writeIntegerMembers))
{}

FskCache::~FskCache() = default;

QCoro::Task<> FskCache::init()
{
    return m_file.load();
}

std::optional<int> FskCache::lookup(const QString &key) const
{
    const auto it = m_ratings.constFind(key);
    return it == m_ratings.cend() ? std::nullopt : std::optional<int>(*it);
}

void FskCache::putMovie(qint64 streamId, std::optional<int> age)
{
    m_ratings.insert(movieKey(streamId), age.value_or(kNone));
}

void FskCache::putSeries(qint64 seriesId, std::optional<int> age)
{
    m_ratings.insert(seriesKey(seriesId), age.value_or(kNone));
}

QCoro::Task<> FskCache::save()
{
    return m_file.save();
}

} // namespace tolvek
