#pragma once

#include "core/xtream/provider_seams.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tolvek {

class Clock;

/// Seam for where the broadcaster's page objects come from. The plain default has no pages: every page is
/// the empty object and nothing is sent.
class ArdPageFetch
{
public:
    virtual ~ArdPageFetch() = default;

    /// The page object at `address` as JSON text; the empty address asks for the home page.
    virtual QCoro::Task<QByteArray> page(QString address);
};

/// The catalogue of the broadcaster's media library: its page objects (sections of teasers) read into live
/// channels, films, series and episodes. Playable targets are handed out as wrapped "ard://" addresses that
/// `resolve` turns into a stream address just before playback. The source never fails: missing or
/// malformed parts of a page are skipped, and an address it cannot resolve comes back unchanged.
class ArdSource final : public CatalogSource
{
public:
    /// How long the home page is reused.
    static constexpr qint64 kHomePageMicros = 30ll * 60 * 1000 * 1000;

    /// Empty members take the plain page fetch and the process's clock.
    explicit ArdSource(std::shared_ptr<ArdPageFetch> fetch = {}, const Clock *clock = nullptr);

    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFor(QString kindWord) override;
    QCoro::Task<ProviderResult<QList<LiveChannel>>> getLiveStreams() override;
    QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams() override;
    QCoro::Task<ProviderResult<QList<SeriesItem>>> getSeries() override;
    QCoro::Task<ProviderResult<QList<Episode>>> episodesOf(qint64 seriesId) override;

    /// The stream of a wrapped target: the widest file, else the first HLS stream; any other address, or
    /// one without a stream, comes back unchanged.
    QCoro::Task<QString> resolve(QString address);

    static bool isWrapped(const QString &address);
    /// Drops the home page and the kept episode lists.
    static void forget();

    /// Makes the facade use this source for broadcaster accesses and lets a playlist switch drop what it keeps.
    static void anmelden();

private:
    std::shared_ptr<ArdPageFetch> m_fetch;
    const Clock *m_clock;
};

} // namespace tolvek
