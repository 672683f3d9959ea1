/*
 * Brings a typed server address into one form or rejects it. The repair and the validity test both
 * go through that one function, so they cannot disagree.
 */
#include "core/utils/server_url.h"

#include <QUrl>

namespace tolvek {

std::optional<QString> normalizeServerUrl(const QString &text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return address;
}

QString repariereServerUrl(const QString &text)
{
    return normalizeServerUrl(text).value_or(text);
}

bool istServerUrlGueltig(const QString &text)
{
    return normalizeServerUrl(text).has_value();
}

} // namespace tolvek
