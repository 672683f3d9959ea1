#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tolvek {

/// Builds the stream addresses of one kind ("live", "movie", "series") for one account:
/// "<base>/<kind>/<user>/<password>/<id>.<extension>". User name, password and extension are
/// percent-encoded as path segments, so a password with "#", "?", "/" or a blank still gives a working
/// address; letters and digits stay as they are.
class StreamUrlBuilder
{
public:
    StreamUrlBuilder(const QString &baseUrl, QStringView kind, const QString &username, const QString &password);

    QString url(qint64 id, QStringView extension) const;
    /// Everything up to and including the slash after the password: the template of the addresses that
    /// catalogue records build on demand.
    const QString &prefix() const { return m_prefix; }
    /// The extension as it ends an address: ASCII letters, digits, "-" and "_" as they are, anything else
    /// percent-encoded.
    static QString extensionSegment(QStringView extension);

private:
    QString m_prefix;
};

QString xtreamLiveUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId);
QString xtreamMovieUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId,
                       QStringView extension);
QString xtreamEpisodeUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 episodeId,
                         QStringView extension);
/// The catch-up address from `start` (as given, written YYYY-MM-DD:HH-MM) for `minutes` (at least 1).
QString xtreamTimeshiftUrl(const QString &baseUrl, const QString &username, const QString &password, qint64 streamId,
                           const QDateTime &start, int minutes);

} // namespace tolvek
