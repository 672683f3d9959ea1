#pragma once

#include <QDate>
#include <QString>

namespace tolvek {

/// Short dates in the words and order of one of the catalogue's languages (its code, "en" ... "zh").
namespace DateTexts {

/// The day's short weekday name: "Sat" in English, "Sa" in German, "sam." in French.
QString shortWeekday(const QString &language, const QDate &date);
/// Day and month without the year and without leading zeros, in the language's order: "14 Jun" in English,
/// "14.6." in German, "14/6" in French, "6/14" in Japanese.
QString dayAndMonth(const QString &language, const QDate &date);

} // namespace DateTexts

} // namespace tolvek
