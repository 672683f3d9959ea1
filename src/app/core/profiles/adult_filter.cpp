/*
 * Recognises adult content by the provider's flag or by one regular expression over the name, and
 * collects the ids of the matching categories.
 */
#include "core/profiles/adult_filter.h"

#include "core/models/vod_category.h"

#include <QRegularExpression>

namespace tolvek {

bool AdultFilter::isAdultName(const QString &name)
{
    // Word edges are the ASCII ones: an "18er" right after an umlaut still counts.
    static const QRegularExpression pattern(
        QStringLiteral("(18\\s*\\+|\\b18er\\b|fsk\\s*18|xxx|adult|erotik|erotic|porn|sex|uncut|erwachsen)"),
        QRegularExpression::CaseInsensitiveOption);
    // A hit anywhere in the name counts, so "sex" also matches inside a longer word, whereas the
    // word edges keep "118er" from matching "18er".
    return pattern.match(name).hasMatch();
}

bool AdultFilter::isAdultCategory(const VodCategory &category)
{
    return category.adult || isAdultName(category.name);
}

QStringList AdultFilter::adultCategoryIds(const QList<VodCategory> &categories)
{
    QStringList ids;
    for (const VodCategory &category : categories)
        if (isAdultCategory(category) && !ids.contains(category.id))
            ids.append(category.id);
    return ids;
}

} // namespace tolvek
