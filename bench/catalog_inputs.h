#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tolvek::bench {

// Generated provider replies and playlists, shaped like the real ones, for the parse benchmarks and the
// first-use runner.

/// A live-stream list reply of a panel: every field a panel sends, numbers partly as texts, escaped slashes.
QByteArray liveReply(int count);
/// A film list reply of a panel.
QByteArray vodReply(int count);
/// A series list reply of a panel.
QByteArray seriesReply(int count);
/// A category list reply of a panel.
QByteArray categoryReply(int count);
/// A portal's "get_all_channels" reply.
QByteArray portalChannels(int count);
/// One page of a portal's ordered film list.
QByteArray portalFilmPage(int count);
/// The reply pretty-printed as some panels send it: each element and field on a line of its own.
QByteArray prettyPrinted(QByteArray reply);
/// An m3u_plus playlist as panels write it: 60 % live channels, 25 % films, 15 % episodes.
QByteArray playlist(int entries);

/// A live channel as a plain program keeps it: a QString for each text.
struct PlainChannel
{
    qint64 streamId = 0;
    QString name, address, logo, categoryId;
    bool archive = false;
};

/// The live list read the plain way, for comparison: Qt's JSON document into plain records.
QList<PlainChannel> liveWithPlainQt(const QByteArray &reply, const QString &addressPrefix);

} // namespace tolvek::bench
