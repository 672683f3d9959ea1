#include "core/profiles/profile_manager.h"

#include "core/config/app_settings.h"

namespace tolvek {

QString ProfileManager::effectiveAccent() const
{
    return AppSettings::instance().accent;
}

Optik ProfileManager::effectiveOptik() const
{
    return optikAus(AppSettings::instance().optik);
}

bool ProfileManager::effectiveGlass() const
{
    const AppSettings &settings = AppSettings::instance();
    return settings.leistungsStufe < 1 && settings.glassDesign;
}

QCoro::Task<> ProfileManager::sportLigenNachziehen(SportLigen ligen)
{
    m_sportLigen = std::move(ligen);
    co_return;
}

} // namespace tolvek
