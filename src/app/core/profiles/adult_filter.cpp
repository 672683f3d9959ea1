#include "core/profiles/adult_filter.h"

#include <QRegularExpression>

namespace tolvek {

bool AdultFilter::isAdultName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("(18\\s*\\+|\\b18er\\b|fsk\\s*18|xxx|adult|erotik|erotic|porn|sex|uncut|erwachsen)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

} // namespace tolvek
