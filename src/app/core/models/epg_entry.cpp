/*
 * Decides whether a guide entry is running, from a single reading of the given clock.
 */
#include "core/models/epg_entry.h"

namespace tolvek {

bool EpgEntry::isNow(const Clock &clock) const
{
    const qint64 now = clock.nowMs();
    // An entry whose end is not after its start never runs.
    return startMs <= now && now < endMs;
}

} // namespace tolvek
