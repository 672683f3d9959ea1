#pragma once

#include "core/library/library_scanner.h"
#include "core/models/live_channel.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tolvek {

/// The areas of the global search, in the order of their blocks on the search screen. `private_` is the
/// private library ("private" is taken by C++).
enum class SearchArea { vod, series, live, mediathek, private_, recordings };

/// "SearchArea." followed by the value's name.
QString toString(SearchArea area);

/// What a hit opens: a film, a series, a live channel, a private-library entry or a recording's file.
using SearchPayload = std::variant<VodItem, SeriesItem, LiveChannel, MediaEntry, QFileInfo>;

/// One result of the global search.
struct SearchHit
{
    SearchArea area = SearchArea::vod;
    QString title;
    std::optional<QString> subtitle;
    SearchPayload payload;

    /// The film's icon, the series' cover or the channel's icon; none for the other areas.
    std::optional<QString> image() const;
};

/// Finds the items of one area whose name contains a text, ignoring case in every script. The live, series
/// and film lists and the category names are fetched once per settings revision and shared by concurrent
/// searches; their folded names are kept with them, so a query only scans.
class GlobalSearch
{
public:
    /// Where the catalogue comes from; empty members ask the provider facade of the current access and the
    /// film-list memo.
    struct Sources
    {
        std::function<QCoro::Task<ProviderResult<QList<LiveChannel>>>()> liveStreams;
        std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>()> series;
        std::function<QCoro::Task<ProviderResult<QList<VodItem>>>()> films;
        /// "live", "series" or "vod".
        std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>(QString kind)> categories;
    };

    explicit GlobalSearch(Sources sources = {});
    GlobalSearch(const GlobalSearch &) = delete;
    GlobalSearch &operator=(const GlobalSearch &) = delete;
    ~GlobalSearch();

    static GlobalSearch &instance();

    /// The ranked hits of `area` for `text`; none for a text shorter than 2 characters after trimming. A
    /// failing live or series list comes back as the error.
    QCoro::Task<ProviderResult<QList<SearchHit>>> search(SearchArea area, QString text);
    /// The whole live channel list of the current access; empty on any failure.
    QCoro::Task<QList<LiveChannel>> allLiveChannels();
    /// Drops the live and series lists and the category names; a worker thread frees them.
    void forget();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
