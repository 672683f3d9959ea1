#pragma once

#include <QString>

namespace tolvek {

/// The orders of the series list's category view; the index is what the profile stores.
enum class SeriesSort { alphabetical, yearDesc, ratingDesc };

class SeriesSortLabel
{
public:
    static constexpr int kCount = 3;

    /// The stored index, clamped to the known orders.
    static SeriesSort fromIndex(int index);
    /// The text the sort menu shows.
    static QString label(SeriesSort sort);
};

} // namespace tolvek
