/*
 * Turns stored sort numbers into series orders and orders into menu texts.
 */
#include "features/series/series_sort.h"

#include "core/config/app_texte.h"

#include <algorithm>

namespace tolvek {

SeriesSort SeriesSortLabel::fromIndex(int index)
{
    // The cast relies on the orders being numbered 0 to kCount - 1: -1 becomes alphabetical, 7
    // becomes ratingDesc.
    return SeriesSort(std::clamp(index, 0, kCount - 1));
}

QString SeriesSortLabel::label(SeriesSort sort)
{
    const auto &texte = AppTexte::texte();
    switch (sort) {
    case SeriesSort::alphabetical:
        return texte.vsSortAlphabetical();
    case SeriesSort::yearDesc:
        return texte.vsSortYearDesc();
    case SeriesSort::ratingDesc:
        return texte.vsSortRatingDesc();
    }
    return {};
}

} // namespace tolvek
