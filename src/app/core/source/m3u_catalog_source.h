#pragma once

#include "core/source/m3u_source.h"
#include "core/xtream/provider_seams.h"

namespace tolvek {

/// The provider facade's view of an M3U playlist access.
class M3uCatalogSource final : public CatalogSource
{
public:
    explicit M3uCatalogSource(QString m3uUrl) : m_source(std::move(m3uUrl)) {}

    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFor(QString kindWord) override;
    QCoro::Task<ProviderResult<QList<LiveChannel>>> getLiveStreams() override;
    QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams() override;
    QCoro::Task<ProviderResult<QList<SeriesItem>>> getSeries() override;
    QCoro::Task<ProviderResult<QList<Episode>>> episodesOf(qint64 seriesId) override;

    /// Makes the facade use this source for M3U accesses and lets a playlist switch drop the kept playlists.
    static void anmelden();

private:
    M3uSource m_source;
};

} // namespace tolvek
