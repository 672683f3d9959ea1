/*
 * Turns the film list's sort orders into menu texts and log names, and a stored index back into an
 * order.
 */
#include "features/vod/vod_sort.h"

#include "core/config/app_texte.h"

#include <algorithm>

namespace tolvek {

VodSort VodSortLabel::fromIndex(int index)
{
    // With three orders, 7 becomes 2 (releaseDesc) and -1 becomes 0 (alphabetical).
    return VodSort(std::clamp(index, 0, kCount - 1));
}

QString VodSortLabel::label(VodSort sort)
{
    const auto &texte = AppTexte::texte();
    switch (sort) {
    case VodSort::alphabetical:
        return texte.vsSortAlphabetical();
    case VodSort::addedDesc:
        return texte.vsSortAddedDesc();
    case VodSort::releaseDesc:
        return texte.vsSortReleaseDesc();
    }
    // Reached only by a number cast to VodSort that names no order.
    return {};
}

QString VodSortLabel::valueName(VodSort sort)
{
    switch (sort) {
    case VodSort::alphabetical:
        return QStringLiteral("alphabetical");
    case VodSort::addedDesc:
        return QStringLiteral("addedDesc");
    case VodSort::releaseDesc:
        return QStringLiteral("releaseDesc");
    }
    return {};
}

} // namespace tolvek
