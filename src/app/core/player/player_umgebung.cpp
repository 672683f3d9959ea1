/*
 * Connects players to the registry, the settings store, the system clock and scheduler, and the
 * media engine, mostly by plain forwarding. The object has no state of its own; the file's one
 * piece of shared state is the installed environment, which standard() fills on demand and
 * setStandard() replaces. Saves are started detached, so callers go on before they are finished.
 */
#include "core/player/player_umgebung.h"

#include "core/config/app_settings.h"
#include "core/playback/player_registry.h"
#include "core/player/mpv_engine.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

namespace tolvek {

namespace {

// Returns a reference to the single slot, so that standard() and setStandard() read and write the
// same pointer. It starts out empty.
std::shared_ptr<PlayerUmgebung> &installiert()
{
    static std::shared_ptr<PlayerUmgebung> umgebung;
    return umgebung;
}

// Owns its copy of the key, since the save may still be running when the caller's string is gone.
QCoro::Task<> pixelRateSpeichern(QString key, double rate)
{
    co_await AppSettings::instance().saveLearnedPixelRate(key, rate);
}

QCoro::Task<> obergrenzeSpeichern(QString key, std::optional<double> ceiling)
{
    co_await AppSettings::instance().savePixelObergrenze(key, ceiling);
}

} // namespace

bool PlayerUmgebung::imHintergrund() const
{
    return PlayerRegistry::weg();
}

void PlayerUmgebung::anmelden(PlayerController *player)
{
    PlayerRegistry::anmelden(player);
}

void PlayerUmgebung::abmelden(PlayerController *player)
{
    PlayerRegistry::abmelden(player);
}

int PlayerUmgebung::startPufferSekunden(bool live) const
{
    return AppSettings::instance().effectiveBufferSecs(live);
}

double PlayerUmgebung::videoScale() const
{
    return AppSettings::instance().videoScale;
}

bool PlayerUmgebung::safeFilmDecoder() const
{
    return AppSettings::instance().safeFilmDecoder;
}

double PlayerUmgebung::learnedPixelRate(const QString &key) const
{
    return AppSettings::instance().learnedPixelRateFor(key);
}

double PlayerUmgebung::pixelObergrenze(const QString &key) const
{
    return AppSettings::instance().pixelObergrenzeFor(key);
}

void PlayerUmgebung::saveLearnedPixelRate(const QString &key, double rate)
{
    startDetached(pixelRateSpeichern(key, rate));
}

void PlayerUmgebung::savePixelObergrenze(const QString &key, std::optional<double> ceiling)
{
    startDetached(obergrenzeSpeichern(key, ceiling));
}

bool PlayerUmgebung::vordergrundAktiv() const
{
    const std::optional<LebensPhase> phase = PlayerRegistry::letztePhase();
    // Testing for a missing phase first also keeps the dereference valid.
    return !phase || *phase == LebensPhase::resumed;
}

qint64 PlayerUmgebung::jetztMs() const
{
    return Clock::system().monotonicMs();
}

// Nothing is awaited here, so the task finishes in its first run; an override may suspend, and
// callers must await the result either way.
QCoro::Task<QString> PlayerUmgebung::stalkerAufloesen(QString address)
{
    co_return address;
}

QCoro::Task<QString> PlayerUmgebung::ardAufloesen(QString address)
{
    co_return address;
}

std::unique_ptr<PlayerEngine> PlayerUmgebung::engineErzeugen()
{
    return MpvEngine::create();
}

void PlayerUmgebung::nachFrist(int ms, QObject *context, std::function<void()> action)
{
    // The context travels along with the action, so the scheduler can tie the two together.
    Scheduler::system().nachMs(ms, context, std::move(action));
}

std::shared_ptr<PlayerUmgebung> PlayerUmgebung::standard()
{
    if (!installiert())
        installiert() = std::make_shared<PlayerUmgebung>();
    // The caller gets its own share of the environment, so a later setStandard() does not destroy
    // one still in use.
    return installiert();
}

void PlayerUmgebung::setStandard(std::shared_ptr<PlayerUmgebung> umgebung)
{
    // After a nullptr the slot is empty, and the next standard() call makes a fresh default.
    installiert() = std::move(umgebung);
}

} // namespace tolvek
