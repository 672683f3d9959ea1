/*
 * Puts together the addresses under which the provider serves live channels, films, episodes and
 * catch-up recordings. The `StreamUrlBuilder` constructor encodes the account data once into a
 * prefix, and `url` adds id and extension. The free functions each make a builder for a single
 * address; the catch-up one takes just the prefix, as its path continues differently.
 */
#include "core/xtream/xtream_urls.h"

#include "core/models/catalog_arena.h"

#include <QUrl>

namespace tolvek {

namespace {

// The encoded text is pure ASCII, so reading it as Latin-1 loses nothing: "a/b#1" becomes
// "a%2Fb%231". Text must come in unencoded, since a "%" is itself encoded to "%25".
QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

StreamUrlBuilder::StreamUrlBuilder(const QString &baseUrl, QStringView kind, const QString &username,
                                   const QString &password)
{
    // Base address and kind go in as given, and a slash is added after the base, so it should come
    // without one at its end.
    m_prefix = baseUrl + QLatin1Char('/') + kind.toString() + QLatin1Char('/') + segment(username) + QLatin1Char('/') +
               segment(password) + QLatin1Char('/');
}

QString StreamUrlBuilder::url(qint64 id, QStringView extension) const
{
    return CatalogArena::addressFrom(m_prefix, id, extensionSegment(extension));
}

QString StreamUrlBuilder::extensionSegment(QStringView extension)
{
    for (const QChar c : extension) {
        // The ASCII test is needed because `isLetterOrNumber` also accepts letters such as "é".
        // One other character sends the whole extension through `segment`.
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return segment(extension.toString());
    }
    return extension.toString();
}

QString xtreamLiveUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId)
{
    return StreamUrlBuilder(baseUrl, u"live", username, password).url(streamId, u"ts");
}

QString xtreamMovieUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId,
                       QStringView extension)
{
    return StreamUrlBuilder(baseUrl, u"movie", username, password).url(streamId, extension);
}

QString xtreamEpisodeUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 episodeId,
                         QStringView extension)
{
    return StreamUrlBuilder(baseUrl, u"series", username, password).url(episodeId, extension);
}

QString xtreamTimeshiftUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId,
                           const QDateTime &start, int minutes)
{
    // The provider reads the start on the local clock, whatever zone it was given in.
    const QDateTime local = start.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // 5 March 2024, 07:09:30 gives "2024-03-05:07-09"; the seconds are dropped.
    const QString when = QStringLiteral("%1-%2-%3:%4-%5")
                             .arg(date.year())
                             .arg(date.month(), 2, 10, QLatin1Char('0'))
                             .arg(date.day(), 2, 10, QLatin1Char('0'))
                             .arg(time.hour(), 2, 10, QLatin1Char('0'))
                             .arg(time.minute(), 2, 10, QLatin1Char('0'));
    const QString timeshiftKind = QStringLiteral("timeshift");
    return StreamUrlBuilder(baseUrl, timeshiftKind, username, password).prefix() + QString::number(qMax(1, minutes)) +
           QLatin1Char('/') + when + QLatin1Char('/') + QString::number(streamId) + QStringLiteral(".ts");
}

} // namespace tolvek
