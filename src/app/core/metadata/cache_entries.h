#pragma once

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvek {

/// The entries of a metadata cache under a bound on their number. Each `put` makes its entry the newest; past the
/// bound, the entries put longest ago go, an eighth of the bound at once so that the sorting out is rare. Copies
/// share their entries until one of them changes, so a copy can be read on a worker thread.
template <class Key, class Value> class CacheEntries
{
public:
    /// Twice a large provider's catalogue of films and series.
    static constexpr qsizetype kStandardBound = 200'000;

    explicit CacheEntries(qsizetype bound = kStandardBound) : m_bound(std::max<qsizetype>(bound, 1)) {}

    qsizetype bound() const { return m_bound; }
    /// Raises the bound to `bound` when it is lower; it never shrinks.
    void mindestensFassen(qsizetype bound) { m_bound = std::max(m_bound, bound); }
    qsizetype size() const { return m_slots.size(); }
    bool contains(const Key &key) const { return m_slots.contains(key); }
    void reserve(qsizetype count) { m_slots.reserve(std::min(count, m_bound + 1)); }
    /// The value under `key`; null when there is none.
    const Value *find(const Key &key) const
    {
        const auto it = m_slots.constFind(key);
        return it == m_slots.cend() ? nullptr : &it->value;
    }

    /// Keeps the value as the newest entry, replacing an older one under the key.
    void put(const Key &key, Value value)
    {
        m_slots.insert(key, Slot{std::move(value), m_nextAge++});
        if (m_slots.size() > m_bound)
            sortOut();
    }

    /// Calls `visit(key, value)` from the entry put longest ago to the newest.
    template <class Visit> void forEachOldestFirst(Visit visit) const
    {
        std::vector<typename Slots::const_iterator> order;
        order.reserve(size_t(m_slots.size()));
        for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
            order.push_back(it);
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a->age < b->age; });
        for (const auto &it : order)
            visit(it.key(), it->value);
    }

    /// Takes the entries of `older` (read from the file) under these, which are newer, and keeps the result under
    /// this bound.
    void adoptOlder(CacheEntries older)
    {
        older.m_bound = m_bound;
        forEachOldestFirst([&older](const Key &key, const Value &value) { older.put(key, value); });
        if (older.m_slots.size() > m_bound)
            older.sortOut();
        *this = std::move(older);
    }

private:
    struct Slot
    {
        Value value;
        quint64 age;
    };
    using Slots = QHash<Key, Slot>;

    void sortOut()
    {
        const qsizetype keep = m_bound - m_bound / 8;
        std::vector<quint64> ages;
        ages.reserve(size_t(m_slots.size()));
        for (const Slot &slot : std::as_const(m_slots))
            ages.push_back(slot.age);
        // Ages are unique: everything older than the oldest kept entry goes.
        const auto oldestKept = ages.end() - keep;
        std::nth_element(ages.begin(), oldestKept, ages.end());
        m_slots.removeIf([age = *oldestKept](typename Slots::iterator it) { return it->age < age; });
    }

    Slots m_slots;
    quint64 m_nextAge = 0;
    qsizetype m_bound;
};

} // namespace tolvek
