/*
 * Runs the full collection as one chain: film list, categories, date cache, film pass, series
 * list, series pass. Each step is awaited before the next begins. A failed list is logged and ends
 * the chain, and the page is looked at only at certain points between the steps.
 */
#include "core/metadata/voll_sammlung.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

namespace {

// A list the collection cannot do without is missing: written as an error of the guarded zone.
void fehlerMelden(const ProviderError &fehler)
{
    CrashLog::write(QStringLiteral("Zone"), QStringLiteral("Filmdaten laden: ") + fehler.message,
                    CrashLog::aktuellerStapel());
}

} // namespace

QCoro::Task<VollSammlung::Ende> VollSammlung::laufen(QPointer<QObject> seite, std::function<void()> serienBeginnen)
{
    auto filmeHolen = VodLibrary::instance().get();
    const ProviderResult<QList<VodItem>> filme = co_await filmeHolen;
    // A failed list is reported before the page is looked at, so the result is fehler even if the
    // page has closed meanwhile.
    if (!filme.ok()) {
        fehlerMelden(*filme.error);
        co_return Ende::fehler;
    }
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    auto kategorienHolen = client.getVodCategories();
    const ProviderResult<QList<VodCategory>> kategorien = co_await kategorienHolen;
    if (!kategorien.ok()) {
        fehlerMelden(*kategorien.error);
        co_return Ende::fehler;
    }
    if (!seite)
        co_return Ende::verlassen;

    // The cache is loaded before the film pass, which is handed the shared cache to work with.
    auto cacheLaden = ReleaseDateCache::instance().init();
    co_await cacheLaden;
    auto filmLauf = ReleaseDateWorker::instance().runFull(filme.value, ReleaseDateCache::shared(),
                                                          ReleaseDateWorker::kinoKategorien(kategorien.value));
    co_await filmLauf;
    if (!seite)
        co_return Ende::verlassen;
    // The page was checked just above, so the callback does not run after it has gone. The
    // callback is optional, and calling an empty std::function would throw.
    if (serienBeginnen)
        serienBeginnen();

    auto serienHolen = SeriesLibrary::instance().get();
    const ProviderResult<QList<SeriesItem>> serien = co_await serienHolen;
    if (!serien.ok()) {
        fehlerMelden(*serien.error);
        co_return Ende::fehler;
    }
    if (!seite)
        co_return Ende::verlassen;
    auto serienLauf = SeriesFskWorker::instance().runFull(serien.value);
    co_await serienLauf;
    // The page is not asked again here: nothing is left to start, so the end counts as fertig.
    co_return Ende::fertig;
}

} // namespace tolvek
