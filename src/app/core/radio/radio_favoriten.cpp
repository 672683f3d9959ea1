/*
 * Looks up the active profile's favourite ids in the station directory and hands the hits to the
 * own-station store, which must be loaded before its emptiness can be judged.
 */
#include "core/radio/radio_favoriten.h"

#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_browser.h"

namespace tolvek {

QCoro::Task<int> radioFavoritenUebernehmen()
{
    MyRadioStations &stations = MyRadioStations::instance();
    co_await stations.init();
    const ProfileManager &profiles = ProfileManager::instance();
    // Copied before the directory is asked, so a profile switch during that wait cannot send the
    // stations to another profile.
    const QString profileId = profiles.activeId();
    const QStringList favoriten = profiles.radioFavorites();
    if (favoriten.isEmpty() || !stations.fuerProfil(profileId).isEmpty())
        co_return 0;
    QCoro::Task<QList<RadioStation>> fetching = RadioBrowser::instance().nachIds(favoriten);
    QList<RadioStation> found = co_await std::move(fetching);
    if (found.isEmpty())
        co_return 0;
    QCoro::Task<int> adding = stations.uebernehmen(profileId, std::move(found), QStringLiteral("Favoriten"));
    co_return co_await std::move(adding);
}

} // namespace tolvek
