#pragma once

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvek {

/// The entries of a metadata cache under a bound on their number. Each `put` makes its entry the newest; past the
/// bound, the entries put longest ago go, an eighth of the bound at once so that the sorting out is rare. Copies
/// share their entries until one of them changes, so a copy can be read on a worker thread.
///
/// The bound grows with the catalogue a cache serves (`mindestensFassen`), but that size is known only once the
/// catalogue is loaded, after the cache's file was read. So the entries read from the file may raise the bound up to
/// a ceiling given at construction: a cache that grew in an earlier run keeps what it collected after a restart.
template <class Key, class Value> class CacheEntries
{
public:
    /// Twice a large provider's catalogue of films and series.
    static constexpr qsizetype kStandardBound = 200'000;

    /// Twice a catalogue of a million films and series: the most entries a metadata cache takes from its file.
    static constexpr qsizetype kCatalogueCeiling = 2'000'000;

    /// Holds at most `bound` entries; entries read from the file (`adoptOlder`) raise the bound up to `loadCeiling`,
    /// never above it; a ceiling below `bound` is `bound`.
    explicit CacheEntries(qsizetype bound = kStandardBound, qsizetype loadCeiling = 0)
        : m_bound(std::max<qsizetype>(bound, 1)), m_loadCeiling(std::max(m_bound, loadCeiling))
    {}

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
    /// this bound, raised to what the file held up to the load ceiling.
    void adoptOlder(CacheEntries older)
    {
        mindestensFassen(std::min(older.size(), m_loadCeiling));
        older.m_bound = m_bound;
        older.m_loadCeiling = m_loadCeiling;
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
    qsizetype m_loadCeiling;
};

} // namespace tolvek
