/*
 * Derives a positive integer id from a text by hashing its UTF-16 units in order.
 */
#include "core/models/stable_id.h"

#include <cstdint>

namespace tolvek {

qint64 stableId(QStringView text)
{
    std::uint64_t h = 2166136261u;
    // The low 31 bits of a product depend only on those of its factors, so masking in each round
    // gives the same result as masking once at the end.
    for (const QChar c : text)
        h = ((h ^ c.unicode()) * 16777619u) & 0x7FFFFFFFu;
    return h == 0 ? 1 : qint64(h);
}

} // namespace tolvek
