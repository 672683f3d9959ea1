#pragma once

#include "core/models/episode.h"
#include "core/models/live_channel.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

// Readers of the portal's replies. Every reply is an object whose "js" member holds the result; a reply that
// is not that (an error page, plain text, a cut-off list) reads as none, never as an empty catalogue. They
// share nothing, so the large ones may run in a worker thread. `base` is the portal base, for logo addresses.
namespace tolvek::stalker {

/// The scheme of the wrapped addresses that only the portal can turn into streams.
inline constexpr QLatin1String kScheme("stalker://");

/// "stalker://" and the URL-safe Base64 of the command, or of command, "|" and episode.
QString wrap(const QString &command, const std::optional<QString> &episode = std::nullopt);

/// The token of a handshake reply; none when there is no non-empty one.
std::optional<QString> readToken(const QByteArray &body);

/// A list read up to the room the caller has left for it.
template <typename T> struct Bounded
{
    QList<T> items;
    /// Items beyond the room were left out.
    bool cut = false;
};

/// The channels of "get_all_channels", at most `room` of them; none unless the result is an object with a
/// "data" list.
std::optional<Bounded<LiveChannel>> readChannels(const QByteArray &body, const QString &base, qsizetype room);

/// Genres or categories, given as a list or as the "data" list of an object.
std::optional<QList<VodCategory>> readCategories(const QByteArray &body);

/// What every page of an ordered list says about the paging.
struct PageHead
{
    /// The result was an object with a "data" list; false ends the paging as a failure.
    bool read = false;
    /// Elements in "data"; none ends the paging.
    qsizetype entries = 0;
    qint64 total = 0;
    qint64 perPage = 14;
    /// Items beyond the room the caller had left were left out.
    bool cut = false;
};

struct FilmPage
{
    PageHead head;
    QList<VodItem> films;
};

struct SeriesPage
{
    PageHead head;
    QList<SeriesItem> series;
    /// By series id, for the series that list their episodes.
    QHash<qint64, QList<Episode>> episodes;
};

/// The items of one page, at most `room` of them.
FilmPage readFilmPage(const QByteArray &body, const QString &base, qsizetype room);
SeriesPage readSeriesPage(const QByteArray &body, const QString &base, qsizetype room);

/// The "cmd" of a "create_link" result, trimmed; empty when there is none.
QString readLink(const QByteArray &body);

} // namespace tolvek::stalker
