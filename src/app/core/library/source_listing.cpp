#include "core/library/source_listing.h"

#include <QRegularExpression>

#include <algorithm>

namespace tolvek {

std::optional<QString> shortenedDetail(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
    if (out.isEmpty())
        return std::nullopt;
    if (out.size() > 120)
        out = out.left(117) + QStringLiteral("…");
    return out;
}

bool isSafeServerName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("://")))
        return false;
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part == QStringLiteral(".."); });
}

} // namespace tolvek
