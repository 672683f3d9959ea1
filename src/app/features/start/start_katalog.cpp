#include "features/start/start_katalog.h"

#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/kids_filter.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

namespace {

bool hatBild(const std::optional<QString> &adresse)
{
    return adresse && !adresse->isEmpty();
}

} // namespace

StartQuelle StartQuelle::vom(const XtreamClient &client)
{
    return {[]() { return VodLibrary::instance().get(); }, []() { return SeriesLibrary::instance().get(); },
            [client](VodItem film) { return client.getVodDetails(std::move(film)); }};
}

QHash<qint64, QString> serienStaende(const QList<SeriesItem> &serien)
{
    QHash<qint64, QString> staende;
    staende.reserve(serien.size());
    for (const SeriesItem &serie : serien)
        staende.insert(serie.seriesId(), serie.lastModified());
    return staende;
}

QCoro::Task<std::optional<ProviderResult<QList<VodItem>>>> startFilmeHolen(StartQuelle quelle, QString konto,
                                                                           QPointer<QObject> seite)
{
    ProviderResult<QList<VodItem>> filme = co_await quelle.filme();
    if (!seite)
        co_return std::nullopt;
    if (!filme.ok())
        co_return filme;
    QHash<qint64, std::optional<QDateTime>> hinzu;
    hinzu.reserve(filme.value.size());
    for (const VodItem &film : filme.value)
        hinzu.insert(film.streamId(), film.added());
    co_await NewItemsTracker::instance().syncVod(std::move(hinzu), konto, true);
    if (!seite)
        co_return std::nullopt;
    co_return filme;
}

QCoro::Task<std::optional<ProviderResult<QList<SeriesItem>>>> startSerienHolen(StartQuelle quelle, QString konto,
                                                                               QPointer<QObject> seite)
{
    ProviderResult<QList<SeriesItem>> serien = co_await quelle.serien();
    if (!seite)
        co_return std::nullopt;
    if (!serien.ok())
        co_return serien;
    QHash<qint64, QString> staende = serienStaende(serien.value);
    co_await NewItemsTracker::instance().syncSeries(std::move(staende), konto, true);
    if (!seite)
        co_return std::nullopt;
    co_return serien;
}

bool startFilmZeigbar(const VodItem &film, const Profile &profil)
{
    return hatBild(film.icon()) && !film.adult() &&
           KidsFilter::allowsRating(profil, FskCache::instance().movieFsk(film.streamId()));
}

bool startSerieZeigbar(const SeriesItem &serie, const Profile &profil)
{
    return hatBild(serie.cover()) && KidsFilter::allowsRating(profil, FskCache::instance().seriesFsk(serie.seriesId()));
}

} // namespace tolvek
