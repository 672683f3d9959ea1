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

// The three big lists. A reply that is not valid JSON (an HTML page, a list cut off or followed by more) fails,
// and so does valid JSON that is not a list (`notAListError`), so that neither is taken for an empty catalogue.
// Texts that are not UTF-8 are read leniently (`mendedJson`). An element without a usable id or name, or with a
// field of the wrong kind, is left out.
ProviderResult<QList<LiveChannel>> parseLiveList(ParseJob job);
ProviderResult<QList<VodItem>> parseVodList(ParseJob job);
ProviderResult<QList<SeriesItem>> parseSeriesList(ParseJob job);

/// The failure of a reply that is not valid JSON.
ProviderError notJsonError();
/// The failure of a list request answered by `reply`, valid JSON that is not a list: `ProviderError::kZugangInaktiv`
/// for the object panels send for a disabled or expired account ("user_info"."auth" 0), else
/// `ProviderError::kKeineListe`; `notJsonError` when it is no JSON after all.
ProviderError notAListError(const QByteArray &reply);

// The small replies, decoded where they arrive, leniently as the lists. A body that is not JSON fails with a format
// error; a reply of the wrong shape gives the neutral value, except a category list, which fails as the big lists.
ProviderResult<QList<VodCategory>> readCategories(const QByteArray &body);
/// The reply as an object; an empty object when it is not one.
ProviderResult<nlohmann::json> readVodInfo(const QByteArray &body);
/// The film with what the info reply adds; hands the release date to the release-date cache.
VodItem vodDetailsFrom(const VodItem &item, const nlohmann::json &info);
ProviderResult<SeriesDetails> readSeriesDetails(const QByteArray &body, const XtreamConfig &config);
ProviderResult<QList<EpgEntry>> readShortEpg(const QByteArray &body);
ProviderResult<XtreamAccount> readAccount(const QByteArray &body);

} // namespace tolvek
