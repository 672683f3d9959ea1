#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "core/models/series_details.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

/// The time-outs of every request of the facade; tests pass short ones.
struct XtreamTimeouts
{
    int connectMs = 15'000;
    int receiveMs = 30'000;
    int deadlineMs = kAnbieterFristMs;
};

/// The one way to the provider's catalogue, whatever kind of access is configured. Made per use from the
/// current configuration; cheap apart from its HTTP client.
///
/// Every request of its HTTP client is moved onto the address the failover selects, passes the provider
/// request gate, is repeated twice when the connection fails and then reported to the failover. Results
/// never throw: a failure comes back as the result's error. A running operation keeps what it needs alive,
/// so the facade may be dropped while one is under way.
class XtreamClient
{
public:
    /// Waits the given milliseconds; tests pass one that returns at once.
    using Delay = std::function<QCoro::Task<void>(int ms)>;

    static inline const QString kNotaus = QStringLiteral("Notaus: zu viele Anfragen an den Anbieter");

    explicit XtreamClient(XtreamConfig config, Delay delay = {}, XtreamTimeouts timeouts = {});

    const XtreamConfig &config() const;
    /// The base address requests go to now; it follows the failover.
    QString baseUrl() const;

    QCoro::Task<ProviderResult<QList<VodCategory>>> getLiveCategories() const;
    QCoro::Task<ProviderResult<QList<VodCategory>>> getVodCategories() const;
    QCoro::Task<ProviderResult<QList<VodCategory>>> getSeriesCategories() const;
    /// All channels; callers filter by category themselves.
    QCoro::Task<ProviderResult<QList<LiveChannel>>> getLiveStreams() const;
    QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams(std::optional<QString> categoryId = {}) const;
    QCoro::Task<ProviderResult<QList<SeriesItem>>> getSeries(std::optional<QString> categoryId = {}) const;
    QCoro::Task<ProviderResult<SeriesDetails>> getSeriesDetails(qint64 seriesId) const;
    /// The raw film-info reply as an object; empty for other kinds of access.
    QCoro::Task<ProviderResult<nlohmann::json>> getVodInfo(qint64 vodId) const;
    /// The film with synopsis, genre, release date, duration and, where it had none, year and metadata id.
    QCoro::Task<ProviderResult<VodItem>> getVodDetails(VodItem item) const;
    QCoro::Task<ProviderResult<QList<EpgEntry>>> getShortEpg(qint64 streamId, int limit) const;
    QCoro::Task<ProviderResult<XtreamAccount>> getAccountInfo() const;

    /// The catch-up address, from the configuration whatever the kind of access.
    QString timeshiftUrl(qint64 streamId, const QDateTime &start, int minutes) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
