#include "core/models/title_year.h"

namespace tolvek {

TitleYear splitTitleYear(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && name[end - 1].isSpace())
        --end;
    constexpr qsizetype kSuffix = 6; // "(dddd)"
    if (end < kSuffix || name[end - 1] != u')' || name[end - kSuffix] != u'(')
        return {name, std::nullopt};
    int year = 0;
    for (qsizetype i = end - 5; i < end - 1; ++i) {
        const char16_t unit = name[i].unicode();
        if (unit < u'0' || unit > u'9')
            return {name, std::nullopt};
        year = year * 10 + (unit - u'0');
    }
    if (year <= 1880 || year >= 2100)
        return {name, std::nullopt};
    return {name.left(end - kSuffix).trimmed(), year};
}

} // namespace tolvek
