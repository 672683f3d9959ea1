#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <string_view>
#include <vector>

namespace tolvek {

/// The lower-cased names of a list's items (as `QString::toLower` makes them) for searching, and the items in the
/// order of those names: UTF-16 code units, as `QString` compares them, items of equal names in list order. Worked
/// out once when a list arrives; heavy for long lists. A name of plain ASCII is not copied but lower-cased as it is
/// read from the item's own title, which is why searching is given that title again; other names are kept
/// lower-cased in one buffer.
class LowerCasedNames
{
public:
    LowerCasedNames() = default;
    /// `title(i)` is the UTF-8 title of item `i` of `count`.
    LowerCasedNames(size_t count, const std::function<std::string_view(int)> &title);
    /// The names of items that tell their UTF-8 title by `titleUtf8()`.
    template <class Item>
    explicit LowerCasedNames(const QList<Item> &items)
        : LowerCasedNames(size_t(items.size()), [&items](int i) { return items[i].titleUtf8(); })
    {}

    /// The positions of the items in name order.
    const std::vector<int> &byName() const { return m_byName; }
    /// Whether the lower-cased name of item `i`, whose UTF-8 title is `title`, holds `lowerText` (UTF-8, already
    /// lower-cased).
    bool contains(int i, std::string_view title, std::string_view lowerText) const;

private:
    static constexpr quint32 kAscii = 0xFFFFFFFF;

    /// A name as it is stored: the title itself when `ascii` (lower-cased as it is read), else lower-cased.
    struct Stored
    {
        std::string_view text;
        bool ascii = false;
    };
    Stored stored(int i, std::string_view title) const
    {
        const quint32 nr = m_stored[size_t(i)];
        if (nr == kAscii)
            return {title, true};
        const quint32 from = nr > 0 ? m_lowerEnd[nr - 1] : 0;
        return {{m_lower.data() + from, m_lowerEnd[nr] - from}, false};
    }

    /// Per item: `kAscii`, or the number of its lower-cased name in `m_lower`.
    std::vector<quint32> m_stored;
    /// The names that are not plain ASCII, lower-cased, one after the other; the n-th ends at `m_lowerEnd[n]`.
    std::vector<char> m_lower;
    std::vector<quint32> m_lowerEnd;
    std::vector<int> m_byName;
};

} // namespace tolvek
