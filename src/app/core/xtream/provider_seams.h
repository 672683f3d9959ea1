#pragma once

#include "core/models/episode.h"
#include "core/models/live_channel.h"
#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"
#include "core/config/source_kind.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

struct XtreamConfig;

/// Seam for the provider request limiter: the facade asks it before every player-API request. The plain
/// default admits everything; the limiter replaces it through `install`.
class ProviderRequestGate
{
public:
    virtual ~ProviderRequestGate() = default;

    /// True when the request may be sent.
    virtual QCoro::Task<bool> anmelden();

    static std::shared_ptr<ProviderRequestGate> current();
    /// nullptr puts the default back.
    static void install(std::shared_ptr<ProviderRequestGate> gate);
};

/// Seam for the release-date cache: the film details hand it every release date they read, also "none"
/// (looked up, no date). The plain default keeps nothing; the cache replaces it through `install`.
class ReleaseDateSink
{
public:
    virtual ~ReleaseDateSink() = default;

    virtual void put(qint64 streamId, std::optional<QDate> date);

    static std::shared_ptr<ReleaseDateSink> current();
    /// nullptr puts the default back.
    static void install(std::shared_ptr<ReleaseDateSink> sink);
};

/// Seam for the catalogue sources of the access kinds other than Xtream (playlist, portal, broadcaster
/// library). Each source registers a factory for its kind; a kind without one answers with empty results.
class CatalogSource
{
public:
    using Factory = std::function<std::shared_ptr<CatalogSource>(const XtreamConfig &)>;

    virtual ~CatalogSource() = default;

    /// `kindWord` is "live", "vod" or "series".
    virtual QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFor(QString kindWord);
    virtual QCoro::Task<ProviderResult<QList<LiveChannel>>> getLiveStreams();
    virtual QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams();
    virtual QCoro::Task<ProviderResult<QList<SeriesItem>>> getSeries();
    /// In the order the source keeps them.
    virtual QCoro::Task<ProviderResult<QList<Episode>>> episodesOf(qint64 seriesId);

    /// nullptr removes the kind's factory. Xtream is served by the facade itself and takes none.
    static void registerFactory(SourceKind kind, Factory factory);
    /// The source for the configuration's kind; the empty source when none is registered.
    static std::shared_ptr<CatalogSource> forConfig(const XtreamConfig &config);
};

} // namespace tolvek
