/*
 * Passes catalogue requests on to an `M3uSource` and turns its results into the provider's result
 * type. Each request waits for the playlist source and then goes through `alsErgebnis`, so errors
 * are translated in one place.
 */
#include "core/source/m3u_catalog_source.h"

#include "core/config/app_settings.h"
#include "core/xtream/xtream_config.h"

namespace tolvek {

namespace {

// An error wins over the value, which is then dropped. The provider error carries the message and
// also the original M3U error, so callers can still tell the cause.
template <typename T> ProviderResult<T> alsErgebnis(M3uResult<T> result)
{
    if (result.error)
        return ProviderResult<T>::failed(ProviderError{result.error->message, result.error});
    return ProviderResult<T>{std::move(result.value), std::nullopt};
}

} // namespace

QCoro::Task<ProviderResult<QList<VodCategory>>> M3uCatalogSource::categoriesFor(QString kindWord)
{
    auto result = co_await m_source.categoriesFor(std::move(kindWord));
    co_return alsErgebnis(std::move(result));
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> M3uCatalogSource::getLiveStreams()
{
    auto result = co_await m_source.getLiveStreams();
    co_return alsErgebnis(std::move(result));
}

QCoro::Task<ProviderResult<QList<VodItem>>> M3uCatalogSource::getVodStreams()
{
    auto result = co_await m_source.getVodStreams();
    co_return alsErgebnis(std::move(result));
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> M3uCatalogSource::getSeries()
{
    auto result = co_await m_source.getSeries();
    co_return alsErgebnis(std::move(result));
}

QCoro::Task<ProviderResult<QList<Episode>>> M3uCatalogSource::episodesOf(qint64 seriesId)
{
    auto result = co_await m_source.episodesOf(seriesId);
    co_return alsErgebnis(std::move(result));
}

// Each source gets the playlist address of its own access, while the drop is a static call that
// needs no source at hand.
void M3uCatalogSource::anmelden()
{
    CatalogSource::registerFactory(SourceKind::m3u, [](const XtreamConfig &config) {
        return std::make_shared<M3uCatalogSource>(config.m3uUrl);
    });
    AppSettings::instance().addSourceCacheDrop([] { M3uSource::forget(); });
}

} // namespace tolvek
