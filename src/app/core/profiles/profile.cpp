#include "core/profiles/profile.h"

#include <algorithm>

namespace tolvek {

QList<Profile> pinWaechter(const QList<Profile> &profiles)
{
    QList<Profile> waechter;
    for (const Profile &p : profiles)
        if (!p.isKids && !p.pin.isEmpty())
            waechter.append(p);
    return waechter;
}

bool pinOeffnet(const QString &pin, const QList<Profile> &profiles)
{
    if (pin.isEmpty())
        return false;
    const QList<Profile> waechter = pinWaechter(profiles);
    return std::any_of(waechter.begin(), waechter.end(), [&pin](const Profile &p) { return p.pin == pin; });
}

QList<Profile> kinderschutzLuecke(const Profile &active, const QList<Profile> &profiles)
{
    QList<Profile> offen;
    if (!active.isKids)
        return offen;
    for (const Profile &p : profiles)
        if (!p.isKids && p.pin.isEmpty())
            offen.append(p);
    return offen;
}

} // namespace tolvek
