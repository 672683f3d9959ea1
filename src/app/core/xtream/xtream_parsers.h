#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "core/models/series_details.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_config.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// The input of a list parse in a worker thread. The parser takes it by value so that it owns the text.
struct ParseJob
{
    /// The reply body; "[]" when the reply had none.
    QByteArray text;
    /// The configuration's base address, for the stream addresses.
    QString baseUrl;
    QString username;
    QString password;
};

// The three big lists. None when the reply is not valid JSON (an HTML page, a list cut off or followed by
// more), so that a broken reply is not taken for an empty catalogue; valid JSON that is not a list gives an
// empty list. An element without a usable id or name, or with a field of the wrong kind, is left out.
std::optional<QList<LiveChannel>> parseLiveList(ParseJob job);
std::optional<QList<VodItem>> parseVodList(ParseJob job);
std::optional<QList<SeriesItem>> parseSeriesList(ParseJob job);

/// The failure of a reply that is not valid JSON.
ProviderError notJsonError();

// The small replies, decoded where they arrive. A body that is not JSON fails with a format error; a reply
// of the wrong shape gives the neutral value.
ProviderResult<QList<VodCategory>> readCategories(const QByteArray &body);
/// The reply as an object; an empty object when it is not one.
ProviderResult<nlohmann::json> readVodInfo(const QByteArray &body);
/// The film with what the info reply adds; hands the release date to the release-date cache.
VodItem vodDetailsFrom(const VodItem &item, const nlohmann::json &info);
ProviderResult<SeriesDetails> readSeriesDetails(const QByteArray &body, const XtreamConfig &config);
ProviderResult<QList<EpgEntry>> readShortEpg(const QByteArray &body);
ProviderResult<XtreamAccount> readAccount(const QByteArray &body);

} // namespace tolvek
