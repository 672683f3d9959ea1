/*
 * Fetches the film and series lists for a start page and decides which entries a profile gets to
 * see. Both coroutines run the same way: wait for the source, stop if the page has gone or the
 * provider failed, let NewItemsTracker work through the list, check the page again and only then
 * hand the list over.
 */
#include "features/start/start_katalog.h"

#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/kids_filter.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

namespace {

// A missing address and an empty one both count as no picture.
bool hatBild(const std::optional<QString> &adresse)
{
    return adresse && !adresse->isEmpty();
}

} // namespace

StartQuelle StartQuelle::vom(const XtreamClient &client)
{
    // The details function holds its own copy of the client, so it stays usable after the caller's
    // object is gone.
    return {[]() { return VodLibrary::instance().get(); }, []() { return SeriesLibrary::instance().get(); },
            [client](VodItem film) { return client.getVodDetails(std::move(film)); }};
}

QCoro::Task<std::optional<ProviderResult<QList<VodItem>>>> startFilmeHolen(StartQuelle quelle, QString konto,
                                                                           QPointer<QObject> seite)
{
    ProviderResult<QList<VodItem>> filme = co_await quelle.filme();
    if (!seite)
        co_return std::nullopt;
    // A failure is passed on before the sync, so the tracker only works on lists that arrived.
    if (!filme.ok())
        co_return filme;
    co_await NewItemsTracker::instance().syncVodList(filme.value, konto, true);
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
    co_await NewItemsTracker::instance().syncSeriesList(serien.value, konto, true);
    if (!seite)
        co_return std::nullopt;
    co_return serien;
}

bool startFilmZeigbar(const VodItem &film, const Profile &profil)
{
    // The cheap checks come first, so the rating is not looked up for a film that is out anyway.
    return hatBild(film.icon()) && !film.adult() &&
           KidsFilter::allowsRating(profil, FskCache::instance().movieFsk(film.streamId()));
}

bool startSerieZeigbar(const SeriesItem &serie, const Profile &profil)
{
    return hatBild(serie.cover()) && KidsFilter::allowsRating(profil, FskCache::instance().seriesFsk(serie.seriesId()));
}

} // namespace tolvek
