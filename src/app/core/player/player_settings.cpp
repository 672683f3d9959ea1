/*
 * Passes reads straight to the AppSettings instance, so a changed setting shows at the next call.
 * The two writes run as detached coroutines: the call returns without waiting for the save, and
 * its outcome is not reported back to the player.
 */
#include "core/player/player_settings.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"

namespace tolvek {

namespace {

// The key is taken by value because the coroutine can outlive the caller's string; a reference
// could dangle after the first suspension.
QCoro::Task<> pixelRateSpeichern(QString key, double rate)
{
    co_await AppSettings::instance().saveLearnedPixelRate(key, rate);
}

QCoro::Task<> obergrenzeSpeichern(QString key, std::optional<double> ceiling)
{
    co_await AppSettings::instance().savePixelObergrenze(key, ceiling);
}

} // namespace

int PlayerSettings::effectiveBufferSecs(bool live) const
{
    return AppSettings::instance().effectiveBufferSecs(live);
}

double PlayerSettings::videoScale() const
{
    return AppSettings::instance().videoScale;
}

bool PlayerSettings::safeFilmDecoder() const
{
    return AppSettings::instance().safeFilmDecoder;
}

double PlayerSettings::learnedPixelRateFor(const QString &key) const
{
    return AppSettings::instance().learnedPixelRateFor(key);
}

double PlayerSettings::pixelObergrenzeFor(const QString &key) const
{
    return AppSettings::instance().pixelObergrenzeFor(key);
}

void PlayerSettings::saveLearnedPixelRate(const QString &key, double rate)
{
    startDetached(pixelRateSpeichern(key, rate));
}

void PlayerSettings::savePixelObergrenze(const QString &key, std::optional<double> ceiling)
{
    startDetached(obergrenzeSpeichern(key, ceiling));
}

} // namespace tolvek
