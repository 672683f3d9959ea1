#include "core/models/vod_item.h"

namespace tolvek {

VodItem VodItem::copyWith(const Details &details) const
{
    VodItem copy = *this;
    if (details.durationSecs)
        copy.durationSecs = details.durationSecs;
    if (details.genre)
        copy.genre = details.genre;
    if (details.synopsis)
        copy.synopsis = details.synopsis;
    if (details.releaseDate)
        copy.releaseDate = details.releaseDate;
    if (details.tmdbId)
        copy.tmdbId = details.tmdbId;
    if (details.year)
        copy.year = details.year;
    return copy;
}

} // namespace tolvek
