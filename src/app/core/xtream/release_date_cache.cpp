/*
 * Holds release dates as text in `m_dates` and ties them to a JSON file through `m_file`, whose
 * reader and snapshot are both made over `m_dates`. `put` changes only the entries in memory;
 * `init` and `save` go through the file.
 */
#include "core/xtream/release_date_cache.h"

#include "core/metadata/cache_json.h"

namespace tolvek {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

ReleaseDateCache::ReleaseDateCache(qsizetype maxEntries, qsizetype loadCeiling)
    : m_dates(maxEntries, loadCeiling),
      m_file(QStringLiteral("release_dates.json"), cacheReader(m_dates, &readTextsById),
             cacheSnapshot(m_dates, &writeTextsById))
{}

ReleaseDateCache::~ReleaseDateCache() = default;

std::shared_ptr<ReleaseDateCache> ReleaseDateCache::shared()
{
    static const std::shared_ptr<ReleaseDateCache> cache = std::make_shared<ReleaseDateCache>();
    return cache;
}

ReleaseDateCache &ReleaseDateCache::instance()
{
    return *shared();
}

QCoro::Task<> ReleaseDateCache::init()
{
    return m_file.load();
}

std::optional<QDate> ReleaseDateCache::dateFor(qint64 streamId) const
{
    // A null pointer means never looked up, an empty text means looked up without a date. Both
    // give none here; `has` tells them apart.
    const QString *text = m_dates.find(streamId);
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(*text, kDayFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

void ReleaseDateCache::put(qint64 streamId, std::optional<QDate> date)
{
    m_dates.put(streamId, date && date->isValid() ? date->toString(kDayFormat) : QString());
}

QCoro::Task<> ReleaseDateCache::save()
{
    return m_file.save();
}

} // namespace tolvek
