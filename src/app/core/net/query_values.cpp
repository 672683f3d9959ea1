/*
 * Percent-encodes the value before appending it to the query, so "a+b" is stored as "a%2Bb".
 */
#include "core/net/query_values.h"

#include <QUrl>

namespace tolvek {

void addQueryValue(QUrlQuery &query, const QString &name, const QString &value)
{
    query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

} // namespace tolvek
