#pragma once

#include "core/models/episode.h"
#include "core/models/live_channel.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// One playlist entry as read from the file.
struct M3uEntry
{
    QString title{};
    QString address{};
    std::optional<QString> logo{};
    std::optional<QString> group{};
    std::optional<QString> description{};
    /// From "tvg-id"; kept, not used further.
    std::optional<QString> guideId{};
};

/// A parsed playlist sorted into the catalogue. Items keep their group as category id, trimmed, so that a
/// category from `categoriesFor` finds all its items by plain comparison.
struct M3uContent
{
    QList<LiveChannel> liveChannels{};
    QList<VodItem> films{};
    /// In order of first appearance.
    QList<SeriesItem> series{};
    /// Series id → its episodes, by season and episode number.
    QHash<qint64, QList<Episode>> episodes{};
};

/// Reads the entries of an extended M3U playlist (a byte order mark, CRLF line ends and a missing header are
/// fine). Its texts are read as UTF-8, or where one is not, by the lenient rule of every reader (lenient_text.h);
/// addresses and logos keep their bytes. Lines that do not fit the format are skipped; it never fails.
QList<M3uEntry> parseM3uEntries(QByteArrayView bytes);

/// Reads a playlist as `parseM3uEntries` does and sorts its entries into live channels, films and series with
/// their episodes. Meant for a worker thread: it touches nothing but its input.
M3uContent parseM3u(QByteArrayView bytes);

/// The categories of one kind ("live", "vod", anything else meaning series) with their item counts, sorted
/// by name without regard to case.
QList<VodCategory> categoriesFor(const M3uContent &content, QStringView kind);

} // namespace tolvek
