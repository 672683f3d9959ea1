#include "l10n/date_texts.h"

#include <QLocale>
#include <QRegularExpression>

namespace tolvek::DateTexts {

namespace {

QLocale localeOf(const QString &language)
{
    // The catalogue's Portuguese is European Portuguese.
    return QLocale(language == QLatin1String("pt") ? QStringLiteral("pt_PT") : language);
}

// Languages that close a day and a month with a dot ("14.6.").
bool closesWithDot(const QString &language)
{
    static const QStringList dotted = {QStringLiteral("de"), QStringLiteral("cs"), QStringLiteral("da"),
                                       QStringLiteral("fi"), QStringLiteral("nb")};
    return dotted.contains(language);
}

// The locale's short date pattern without its year, days and months without leading zeros.
QString dayMonthPattern(const QString &language)
{
    if (language == QLatin1String("en"))
        return QStringLiteral("d MMM");
    // Swedish writes short dates day first, though its locale's pattern is the ISO one.
    if (language == QLatin1String("sv"))
        return QStringLiteral("d/M");
    QString pattern = localeOf(language).dateFormat(QLocale::ShortFormat);
    // The year and the separator that joins it to the rest, on whichever side it stands.
    static const QRegularExpression yearAtEnd(QStringLiteral("[^dMy]*y+[^dM]*$"));
    static const QRegularExpression yearAtStart(QStringLiteral("^[^dM]*y+[^dMy]*"));
    const bool atEnd = pattern.indexOf(yearAtEnd) >= 0;
    pattern.remove(atEnd ? yearAtEnd : yearAtStart);
    pattern.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("d"));
    pattern.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("M"));
    pattern = pattern.trimmed();
    if (atEnd && closesWithDot(language) && !pattern.endsWith(u'.'))
        pattern += u'.';
    return pattern;
}

} // namespace

QString shortWeekday(const QString &language, const QDate &date)
{
    QString name = localeOf(language).dayName(date.dayOfWeek(), QLocale::ShortFormat);
    // German abbreviates its weekdays without a dot in lists of dates ("Sa 14.6."); Portuguese's short names are
    // the whole ones.
    if (language == QLatin1String("de") && name.endsWith(u'.'))
        name.chop(1);
    else if (language == QLatin1String("pt") && name.size() > 4)
        name = name.left(3) + u'.';
    return name;
}

QString dayAndMonth(const QString &language, const QDate &date)
{
    // Digits are plain ASCII in every language, as in all the catalogue's numbers; only the pattern is the
    // language's (the English month names are the C locale's own).
    return QLocale::c().toString(date, dayMonthPattern(language));
}

} // namespace tolvek::DateTexts
