#pragma once

#include <QString>

#include <optional>
#include <string_view>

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

/// The year that `splitTitleYear` takes from a name without trailing white space: its last six characters
/// are "(dddd)" with a year from 1881 to 2099. The title is what comes before, trimmed.
std::optional<int> trailingYear(QStringView name);
/// The same on UTF-8 bytes; the suffix is ASCII, so its six bytes are its six characters.
std::optional<int> trailingYear(std::string_view utf8);

} // namespace tolvek
