#include "core/player/player_umgebung.h"

#include "core/config/app_settings.h"
#include "core/player/mpv_engine.h"
#include "core/utils/scheduler.h"

namespace tolvek {

namespace {

std::shared_ptr<PlayerUmgebung> &installiert()
{
    static std::shared_ptr<PlayerUmgebung> umgebung;
    return umgebung;
}

} // namespace

bool PlayerUmgebung::imHintergrund() const
{
    return false;
}

void PlayerUmgebung::anmelden(PlayerController *) {}

void PlayerUmgebung::abmelden(PlayerController *) {}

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
    Scheduler::system().nachMs(ms, context, std::move(action));
}

std::shared_ptr<PlayerUmgebung> PlayerUmgebung::standard()
{
    if (!installiert())
        installiert() = std::make_shared<PlayerUmgebung>();
    return installiert();
}

void PlayerUmgebung::setStandard(std::shared_ptr<PlayerUmgebung> umgebung)
{
    installiert() = std::move(umgebung);
}

} // namespace tolvek
