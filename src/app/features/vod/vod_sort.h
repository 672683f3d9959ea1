#pragma once

#include <QString>

namespace tolvek {

/// The orders of the film list's category view; the index is what the profile stores.
enum class VodSort { alphabetical, addedDesc, releaseDesc };

class VodSortLabel
{
public:
    static constexpr int kCount = 3;

    /// The stored index, clamped to the known orders.
    static VodSort fromIndex(int index);
    /// The text the sort menu and the count line show.
    static QString label(VodSort sort);
    /// The value's own name, for the log.
    static QString valueName(VodSort sort);
};

} // namespace tolvek
