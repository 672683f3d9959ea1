#pragma once

#include "features/vod/vod_sort.h"

#include <QString>

namespace tolvek {

class L;
class VodItem;

/// The line under a film's name in the film list: the year ("—" without one), the rating with a star when above 0
/// and the genre (the film's own, else the cached one); with the sort by addition its added date after them, with
/// the sort by release the cached release date in place of the year.
QString vodUntertitel(const VodItem &film, VodSort sort, const L &texte);

} // namespace tolvek
