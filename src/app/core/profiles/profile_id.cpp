/*
 * Checks length and each UTF-16 unit against an ASCII list, so dots, path separators, spaces and
 * umlauts make an id fail.
 */
#include "core/profiles/profile_id.h"

#include <algorithm>

namespace tolvek {

bool isSafeProfileId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
               u == u'-';
    });
}

} // namespace tolvek
