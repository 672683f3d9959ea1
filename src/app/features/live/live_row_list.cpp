/*
 * Packs finished rows into one flat channel list with index ranges, and rebuilds a row from its
 * range on request. A row list then holds only positions into that shared table.
 */
#include "features/live/live_row_list.h"

#include <algorithm>
#include <numeric>

namespace tolvek {

LiveRowTable::LiveRowTable(const QList<LiveRow> &rows)
    : m_bundled(std::any_of(rows.cbegin(), rows.cend(), [](const LiveRow &row) { return row.bundle.has_value(); }))
{
    for (const LiveRow &row : rows) {
        if (!m_bundled) {
            m_all.append(row.channel);
            continue;
        }
        if (row.bundle) {
            // The row's own `channel` is not stored here; afterwards the row shows its first
            // variant.
            for (const LiveChannel &variant : row.bundle->variants) {
                m_bundles.places.push_back(quint32(m_all.size()));
                m_all.append(variant);
            }
        } else {
            m_bundles.places.push_back(quint32(m_all.size()));
            m_all.append(row.channel);
        }
        // The running total closes the row: bundles of 3 and 1 variants give ends 3 and 4, so row
        // 1 covers only place 3.
        m_bundles.ends.push_back(quint32(m_bundles.places.size()));
    }
}

LiveRow LiveRowTable::row(qsizetype r) const
{
    if (!m_bundled)
        return LiveRow{m_all[r], std::nullopt};
    const std::span<const quint32> at = places(r);
    ChannelBundle bundle;
    bundle.variants.reserve(qsizetype(at.size()));
    for (const quint32 place : at)
        bundle.variants.append(m_all[place]);
    // Needs at least one variant, and copies it before the bundle is moved away.
    LiveRow made{bundle.variants.first(), std::nullopt};
    made.bundle = std::move(bundle);
    return made;
}

LiveRowList::LiveRowList(const QList<LiveRow> &rows) : m_all(std::make_shared<const LiveRowTable>(rows))
{
    m_positions.resize(m_all->size());
    std::iota(m_positions.begin(), m_positions.end(), quint32(0));
}

QList<LiveChannel> LiveRowList::channels() const
{
    QList<LiveChannel> out;
    out.reserve(size());
    // Reads each channel directly, so no bundle is built per row.
    for (const quint32 position : m_positions)
        out.append(m_all->channel(position));
    return out;
}

} // namespace tolvek
