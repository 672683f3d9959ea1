#pragma once

#include <QHash>
#include <QList>

#include <utility>

namespace tolvek {

/// A map that keeps its keys in the order they were first inserted, with hashed lookups: for lists that grow
/// without bound (favourites, their stamps, watch progress), where `OrderedMap`'s linear lookups would not do.
template <typename K, typename V> class LinkedHash
{
public:
    using Entry = std::pair<K, V>;

    /// Sets the value of `key`; a key already present keeps its place.
    void insert(const K &key, V value)
    {
        if (const auto at = m_index.constFind(key); at != m_index.constEnd()) {
            m_entries[*at].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, std::move(value)});
    }
    /// Removes `key`; false when it was not there.
    bool remove(const K &key)
    {
        const auto at = m_index.constFind(key);
        if (at == m_index.constEnd())
            return false;
        const qsizetype position = *at;
        m_index.erase(at);
        m_entries.removeAt(position);
        for (qsizetype i = position; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    const V *find(const K &key) const
    {
        const auto at = m_index.constFind(key);
        return at == m_index.constEnd() ? nullptr : &m_entries[*at].second;
    }
    V *find(const K &key) { return const_cast<V *>(std::as_const(*this).find(key)); }
    bool contains(const K &key) const { return m_index.contains(key); }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    /// Equal when both hold the same entries in the same order.
    bool operator==(const LinkedHash &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<K, qsizetype> m_index;
};

} // namespace tolvek
