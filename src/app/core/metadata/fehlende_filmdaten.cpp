/*
 * Counts titles with missing extra data in two steps: the coroutine gathers caches and lists on
 * the calling thread, then hands copies to the plain count on a worker thread.
 */
#include "core/metadata/fehlende_filmdaten.h"

#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

int FehlendeFilmdaten::zaehlen(const QList<VodItem> &filme, const QList<SeriesItem> &serien, const Bestand &bestand)
{
    int fehlend = 0;
    // A film counts once however much it lacks. With date and genre known but no rating entry, it
    // adds 1 when a key is stored and 0 otherwise.
    for (const VodItem &film : filme) {
        const qint64 id = film.streamId();
        if (!bestand.daten.contains(id) || !bestand.genres.contains(id)
            || (bestand.mitSchluessel && !bestand.fsk.contains(FskCache::movieKey(id))))
            ++fehlend;
    }
    for (const SeriesItem &serie : serien) {
        if (!bestand.fsk.contains(FskCache::seriesKey(serie.seriesId())))
            ++fehlend;
    }
    return fehlend;
}

QCoro::Task<std::optional<int>> FehlendeFilmdaten::zaehlen()
{
    // The caches must be loaded before they are copied, or titles already looked up would count as
    // missing.
    auto datenLaden = ReleaseDateCache::instance().init();
    co_await datenLaden;
    auto fskLaden = FskCache::instance().init();
    co_await fskLaden;
    auto genresLaden = GenreCache::instance().init();
    co_await genresLaden;
    auto filmeHolen = VodLibrary::instance().get();
    const ProviderResult<QList<VodItem>> filme = co_await filmeHolen;
    // A failed fetch gives none, since 0 would claim that nothing is missing.
    if (!filme.ok())
        co_return std::nullopt;
    auto serienHolen = SeriesLibrary::instance().get();
    const ProviderResult<QList<SeriesItem>> serien = co_await serienHolen;
    if (!serien.ok())
        co_return std::nullopt;

    // The copies share their entries with the caches until a collector changes them.
    Bestand bestand{ReleaseDateCache::instance().kopie(), GenreCache::instance().kopie(), FskCache::instance().kopie(),
                    AppSettings::instance().tmdbKeyConfigured()};
    // The lambda takes its arguments by value, so the worker owns what it reads even if the caches
    // change meanwhile.
    QFuture<int> zaehlung = QtConcurrent::run(
        [](QList<VodItem> f, QList<SeriesItem> s, Bestand b) { return zaehlen(f, s, b); }, filme.value, serien.value,
        std::move(bestand));
    const int fehlend = co_await zaehlung;
    co_return fehlend;
}

} // namespace tolvek
