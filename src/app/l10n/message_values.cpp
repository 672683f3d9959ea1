/*
 * Writes dates, playback positions and countdowns as fixed digit patterns, without consulting a
 * locale.
 */
#include "l10n/message_values.h"

#include <algorithm>

namespace tolvek {

namespace {

QString twoDigits(qint64 value)
{
    // Two is a minimum width: 7 becomes "07", while 123 keeps its three digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString messageDate(QDate date)
{
    return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.' + QString::number(date.year());
}

QString messageDateShort(QDate date)
{
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.' + QString::number(date.year());
}

QString messagePosition(std::chrono::milliseconds position)
{
    // The cast truncates: 3907900 ms gives 3907 s, which is 1 hour, 65 % 60 = 5 minutes and 7
    // seconds, so "1:05:07".
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(position).count());
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString messageCountdown(std::chrono::seconds left)
{
    const qint64 seconds = std::max<qint64>(0, left.count());
    // Minutes do not roll over into hours: 3600 s reads "60:00".
    return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
}

} // namespace tolvek
