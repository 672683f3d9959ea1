#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

namespace tolvek {

/// A small map that keeps its keys in the order they were first inserted, for data whose order means something
/// (the order of a server's file, the order in which the user chose). Lookups are linear: meant for dozens of
/// entries, not thousands.
template <typename K, typename V> class OrderedMap
{
public:
    using Entry = std::pair<K, V>;

    /// Sets the value of `key`; a key already present keeps its place.
    void insert(K key, V value)
    {
        if (V *existing = find(key))
            *existing = std::move(value);
        else
            m_entries.emplace_back(std::move(key), std::move(value));
    }

    const V *find(const K &key) const
    {
        for (const Entry &entry : m_entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    V *find(const K &key) { return const_cast<V *>(std::as_const(*this).find(key)); }
    bool contains(const K &key) const { return find(key) != nullptr; }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    /// Equal when both hold the same entries in the same order.
    bool operator==(const OrderedMap &) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace tolvek
