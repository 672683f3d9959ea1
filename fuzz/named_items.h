#pragma once

#include <QList>
#include <QString>

namespace tolvek::fuzz {

/// Stops the run when an item of a catalogue list has an empty or untrimmed name: the readers keep only items
/// with a name, trimmed.
template <typename Item> void trapUnlessNamed(const QList<Item> &items, QString (Item::*name)() const)
{
    for (const Item &item : items) {
        const QString text = (item.*name)();
        if (text.isEmpty() || text != text.trimmed())
            __builtin_trap();
    }
}

} // namespace tolvek::fuzz
