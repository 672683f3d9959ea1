#pragma once

#include <algorithm>
#include <vector>

namespace tolvek {

/// Sorts the positions `shown` by `key(position)` descending; positions of equal keys keep their order (the lists
/// give them in name order). The keys are read once into a list of their own: sorting a million items by reading
/// the items at every comparison would miss the cache each time.
template <class Key> void sortDescendingBy(std::vector<int> &shown, Key key)
{
    using Wert = decltype(key(0));
    struct Keyed
    {
        Wert key;
        int position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(shown.size());
    for (int i : shown)
        keyed.push_back({key(i), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key > b.key; });
    for (size_t i = 0; i < keyed.size(); ++i)
        shown[i] = keyed[i].position;
}

} // namespace tolvek
