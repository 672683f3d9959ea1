/*
 * Runs the delayed metadata start as one coroutine: a pause, then the caches and the brake one
 * after the other, then detached work that nothing here waits for. The expiry warning and the
 * series pass are started whatever the automatic film data setting says. The film pass comes last
 * and is left out when the setting is off, the provider's brake is on or the film list could not
 * be fetched.
 */
#include "core/metadata/metadata_bootstrap.h"

#include "core/config/app_settings.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/notifications/local_notifications.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/account_status.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"

namespace tolvek {

namespace {

QCoro::Task<> ablaufWarnen()
{
    AccountStatus &status = AccountStatus::instance();
    co_await status.refresh();
    const std::optional<XtreamAccount> &konto = status.account.value();
    if (!konto || !konto->expiresAt || !status.isExpiringSoon())
        co_return;
    co_await LocalNotifications::instance().showExpiryWarning(status.daysLeft().value_or(0), konto->expiresAt->date());
}

} // namespace

QCoro::Task<> MetadataBootstrap::serienFreigaben()
{
    if (!AppSettings::instance().tmdbKeyConfigured())
        co_return;
    const bool gebremst = co_await m_bremse->pausiertPruefen(BremsSpur::tmdb);
    if (gebremst)
        co_return;
    const ProviderResult<QList<SeriesItem>> serien = co_await SeriesLibrary::instance().get();
    if (serien.ok())
        co_await SeriesFskWorker::instance().ensureStarted(serien.value);
}

MetadataBootstrap::MetadataBootstrap(Scheduler *scheduler, AnbieterBremse *bremse)
    : m_scheduler(scheduler), m_bremse(bremse ? bremse : &AnbieterBremse::instance())
{}

QCoro::Task<> MetadataBootstrap::start()
{
    // The flag is set before the first suspension, so a second call during the pause returns at
    // once, without waiting for the first one's work.
    if (std::exchange(m_gestartet, true))
        co_return;
    co_await SchedulerPause{m_scheduler ? *m_scheduler : Scheduler::system(), kVerzoegerungMs};
    co_await ReleaseDateCache::instance().init();
    co_await FskCache::instance().init();
    co_await m_bremse->init();
    // Detached, so that neither the account refresh nor the series list holds up the film pass;
    // the brake is loaded by now, as `serienFreigaben` asks it.
    startDetached(ablaufWarnen());
    startDetached(serienFreigaben());
    if (!AppSettings::instance().metadatenAutomatik)
        co_return;
    const bool gebremst = co_await m_bremse->pausiertPruefen(BremsSpur::anbieter);
    if (gebremst)
        co_return;
    const ProviderResult<QList<VodItem>> filme = co_await VodLibrary::instance().get();
    if (filme.ok())
        startDetached(ReleaseDateWorker::instance().ensureStarted(filme.value, ReleaseDateCache::shared()));
}

} // namespace tolvek
