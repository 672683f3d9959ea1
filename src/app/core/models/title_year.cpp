/*
 * Finds a year in parentheses at the end of a title and can split it off. One template serves
 * UTF-16 and UTF-8, because parentheses and digits are single units in both.
 */
#include "core/models/title_year.h"

namespace tolvek {

namespace {

constexpr qsizetype kSuffix = 6; // "(dddd)"

int code(QChar c)
{
    return c.unicode();
}

int code(char c)
{
    // Where char is signed, bytes from 0x80 up would otherwise become negative codes.
    return static_cast<unsigned char>(c);
}

template <typename Text> std::optional<int> yearAtEnd(Text name)
{
    const auto end = qsizetype(name.size());
    if (end < kSuffix || code(name[end - 1]) != ')' || code(name[end - kSuffix]) != '(')
        return std::nullopt;
    int year = 0;
    for (qsizetype i = end - 5; i < end - 1; ++i) {
        const int unit = code(name[i]);
        if (unit < '0' || unit > '9')
            return std::nullopt;
        year = year * 10 + (unit - '0');
    }
    // Accepts 1881 to 2099; other numbers stay part of the title.
    if (year <= 1880 || year >= 2100)
        return std::nullopt;
    return year;
}

} // namespace

std::optional<int> trailingYear(QStringView name)
{
    return yearAtEnd(name);
}

std::optional<int> trailingYear(std::string_view utf8)
{
    return yearAtEnd(utf8);
}

TitleYear splitTitleYear(const QString &name)
{
    // The year must stand at the very end, so trailing spaces are passed over first: "Dune (2021)
    // " gives "Dune" and 2021. Without a year the name is returned unchanged, spaces included.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1].isSpace())
        --end;
    const std::optional<int> year = trailingYear(QStringView(name).left(end));
    if (!year)
        return {name, std::nullopt};
    return {name.left(end - kSuffix).trimmed(), year};
}

} // namespace tolvek
