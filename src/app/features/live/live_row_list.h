#pragma once

#include "core/models/live_channel.h"
#include "core/utils/quality_variants.h"

#include <QList>

#include <iterator>
#include <memory>
#include <numeric>
#include <optional>

namespace tolvek {

/// One row of the channel list: the channel it shows and, in bundle mode, the quality variants it stands for.
struct LiveRow
{
    LiveChannel channel{};
    std::optional<ChannelBundle> bundle{};
};

/// The rows the channel list shows: positions in the rows of one load, which every view of that load shares, so
/// that a view of 10^5 rows is a list of numbers and not of copies.
class LiveRowList
{
public:
    using Rows = std::shared_ptr<const QList<LiveRow>>;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LiveRow;
        using difference_type = qsizetype;
        using pointer = const LiveRow *;
        using reference = const LiveRow &;

        const_iterator() = default;
        const_iterator(const LiveRowList *list, qsizetype i) : m_list(list), m_i(i) {}
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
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
    explicit LiveRowList(QList<LiveRow> rows) : m_all(std::make_shared<const QList<LiveRow>>(std::move(rows)))
    {
        m_positions.resize(m_all->size());
        std::iota(m_positions.begin(), m_positions.end(), qsizetype(0));
    }
    /// The rows of `all` at `positions`.
    LiveRowList(Rows all, QList<qsizetype> positions) : m_all(std::move(all)), m_positions(std::move(positions)) {}

    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    const LiveRow &at(qsizetype i) const { return (*m_all)[m_positions[i]]; }
    const LiveRow &operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    /// The rows of one load these positions point into.
    const Rows &all() const { return m_all; }
    /// Where the shown rows stand among `all`.
    const QList<qsizetype> &positions() const { return m_positions; }

private:
    Rows m_all;
    QList<qsizetype> m_positions;
};

} // namespace tolvek
