/*
 * Refreshes the film library singleton first and then the series library singleton.
 */
#include "core/xtream/gesamtlisten.h"

#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"

namespace tolvek {

void gesamtlistenVergessen()
{
    VodLibrary::instance().refresh();
    SeriesLibrary::instance().refresh();
}

} // namespace tolvek
