#include "core/profiles/profile_manager.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"

namespace tolvek {

QCoro::Task<> ProfileManager::init()
{
    const QString id = active().id;
    co_await CategoryOrderStore::instance().initFor(id);
}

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
    if (settings.leistungsStufe >= 1)
        return false;
    const QString wahl = glassChoice();
    if (wahl == QLatin1String("an"))
        return true;
    if (wahl == QLatin1String("aus"))
        return false;
    return settings.glassDesign;
}

QCoro::Task<> ProfileManager::sportLigenNachziehen(SportLigen ligen)
{
    m_sportLigen = std::move(ligen);
    co_return;
}

bool ProfileManager::sportPasst(const QString &land, const QString &liga, const QString &austragung) const
{
    const SportLigen ligen = sportLigen();
    if (ligen.isEmpty())
        return true;
    if (const QStringList *gewaehlt = ligen.find(land); gewaehlt && (gewaehlt->isEmpty() || gewaehlt->contains(liga)))
        return true;
    if (austragung.isEmpty() || austragung == land)
        return false;
    const QStringList *ausgetragen = ligen.find(austragung);
    return ausgetragen && ausgetragen->isEmpty();
}

QCoro::Task<> ProfileManager::saveLastLiveChannel(qint64 streamId)
{
    m_lastLiveChannel = streamId;
    co_return;
}

} // namespace tolvek
