#pragma once

#include <QString>
#include <QUrlQuery>

namespace tolvek {

/// Adds `name`=`value` to a request's query with the value escaped in full. Qt leaves characters such as "+" as
/// they are, and servers read a "+" in a query as a blank: a password, a command or a title must arrive as sent.
void addQueryValue(QUrlQuery &query, const QString &name, const QString &value);

} // namespace tolvek
