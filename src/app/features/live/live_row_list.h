#pragma once

#include "core/models/live_channel.h"
#include "core/utils/quality_variants.h"

#include <QList>

#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tolvek {

/// One row of the channel list: the channel it shows and, in bundle mode, the quality variants it stands for.
struct LiveRow
{
    LiveChannel channel{};
    std::optional<ChannelBundle> bundle{};
};

/// All rows of one load, made of its channels by their places: in bundle mode each row a bundle of channels,
/// otherwise each row one channel. A row is made only when it is asked for, so that a million rows cost a few
/// numbers each and not a copy of their channels.
class LiveRowTable
{
public:
    LiveRowTable() = default;
    /// One row per channel of `all`.
    explicit LiveRowTable(QList<LiveChannel> all) : m_all(std::move(all)) {}
    /// A row per bundle of `bundles`, whose places are in `all`.
    LiveRowTable(QList<LiveChannel> all, BundlePlaces bundles)
        : m_all(std::move(all)), m_bundles(std::move(bundles)), m_bundled(true)
    {}
    /// These rows, in order. In a list with bundles, a row without one stands as the bundle of its channel alone.
    explicit LiveRowTable(const QList<LiveRow> &rows);

    qsizetype size() const { return m_bundled ? qsizetype(m_bundles.ends.size()) : m_all.size(); }
    bool bundled() const { return m_bundled; }
    /// The channels the rows are made of.
    const QList<LiveChannel> &all() const { return m_all; }
    /// In bundle mode: the places in `all` of row `r`'s channels, best first.
    std::span<const quint32> places(qsizetype r) const
    {
        const quint32 from = r == 0 ? 0 : m_bundles.ends[std::size_t(r - 1)];
        return {m_bundles.places.data() + from, m_bundles.ends[std::size_t(r)] - from};
    }
    /// The channel row `r` shows: in bundle mode its best variant.
    const LiveChannel &channel(qsizetype r) const { return m_all[m_bundled ? places(r).front() : r]; }
    LiveRow row(qsizetype r) const;

private:
    QList<LiveChannel> m_all;
    BundlePlaces m_bundles;
    bool m_bundled = false;
};

/// The rows the channel list shows: positions in the rows of one load, which every view of that load shares, so
/// that a view of 10^5 rows is a list of numbers and not of copies.
class LiveRowList
{
public:
    using Rows = std::shared_ptr<const LiveRowTable>;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = LiveRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = LiveRow;

        const_iterator() = default;
        const_iterator(const LiveRowList *list, qsizetype i) : m_list(list), m_i(i) {}
        LiveRow operator*() const { return m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const LiveRowList *m_list = nullptr;
        qsizetype m_i = 0;
    };

    LiveRowList() = default;
    /// Every row of `rows`, in order.
    explicit LiveRowList(const QList<LiveRow> &rows);
    /// The rows of `all` at `positions`.
    LiveRowList(Rows all, QList<quint32> positions) : m_all(std::move(all)), m_positions(std::move(positions)) {}

    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    /// Made on asking: for the channel alone `channel` is cheaper.
    LiveRow at(qsizetype i) const { return m_all->row(m_positions[i]); }
    LiveRow operator[](qsizetype i) const { return at(i); }
    /// The channel of row `i`: in bundle mode its best variant.
    const LiveChannel &channel(qsizetype i) const { return m_all->channel(m_positions[i]); }
    /// The channel of every row, in order.
    QList<LiveChannel> channels() const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    /// The rows of one load these positions point into.
    const Rows &all() const { return m_all; }
    /// Where the shown rows stand among `all`.
    const QList<quint32> &positions() const { return m_positions; }

private:
    Rows m_all;
    QList<quint32> m_positions;
};

} // namespace tolvek
