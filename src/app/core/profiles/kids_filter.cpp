/*
 * Decides what a profile may see by combining adult markers, the ratings in FskCache and the
 * allowed categories. A profile that is not a child's passes before these are looked at; for a
 * child each test must hold.
 */
#include "core/profiles/kids_filter.h"

#include "core/metadata/fsk_cache.h"
#include "core/models/vod_item.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile.h"

namespace tolvek {

bool KidsFilter::ratedFor(std::optional<int> fsk, int maxFsk)
{
    // The limit is inclusive: with maxFsk 12, a rating of 12 passes, while 16 or no rating fails.
    return fsk && *fsk <= maxFsk;
}

bool KidsFilter::allowsRating(const Profile &profile, std::optional<int> fsk)
{
    return !profile.isKids || ratedFor(fsk, profile.maxFsk);
}

bool KidsFilter::filmPasses(const VodItem &film, int maxFsk)
{
    return !film.adult() && ratedFor(FskCache::instance().movieFsk(film.streamId()), maxFsk);
}

bool KidsFilter::seriesPasses(const QString &name, qint64 seriesId, int maxFsk)
{
    return !AdultFilter::isAdultName(name) && ratedFor(FskCache::instance().seriesFsk(seriesId), maxFsk);
}

bool KidsFilter::mayWatch(const Profile &profile, const VodItem &film)
{
    return !profile.isKids || mayWatch(profile.allowedFor(QStringLiteral("vod")), profile.maxFsk, film);
}

bool KidsFilter::mayWatch(const QSet<QString> &allowed, int maxFsk, const VodItem &film)
{
    if (!filmPasses(film, maxFsk))
        return false;
    // A film without a category is looked up as an empty id, so a non-empty set that lacks that id
    // hides it.
    return allowed.isEmpty() || allowed.contains(film.categoryId().value_or(QString()));
}

} // namespace tolvek
