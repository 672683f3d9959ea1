#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// A provider name split into its title and the year in parentheses at its end.
struct TitleYear
{
    QString title{};
    std::optional<int> year{};
};

/// Splits "Heat (1995)" into "Heat" and 1995. Only years from 1881 to 2099 count; otherwise, and when the
/// name does not end in four digits in parentheses, the whole name is the title and there is no year.
TitleYear splitTitleYear(const QString &name);

} // namespace tolvek
