#pragma once

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>

namespace tolvek {

/// The change stamp of a local edit that replaces values stamped `replaced`: now, but never at or before any of
/// them. A box whose clock stands in the past (1970 until network time arrives) would otherwise stamp its edits
/// older than what they change, and every merge would quietly drop them.
inline qint64 changeStamp(qint64 nowMs, std::initializer_list<qint64> replaced)
{
    qint64 stamp = nowMs;
    for (const qint64 before : replaced)
        stamp = std::max(stamp, before + 1);
    return stamp;
}

} // namespace tolvek
