#pragma once

#include "core/profiles/profile_manager.h"

#include <QStringList>

#include <functional>

namespace tolvek::test {

/// A profile store with a list of its own, installed through `ProfileManager::install`. It records the switches
/// asked of it; `vorDemWechsel` lets a test hold a switch open.
class FakeProfiles final : public ProfileManager
{
public:
    QList<Profile> profiles() const override { return liste; }
    QString activeId() const override { return aktiv; }
    Profile active() const override
    {
        for (const Profile &p : liste)
            if (p.id == aktiv)
                return p;
        return {};
    }
    QCoro::Task<> switchTo(QString id) override
    {
        gewechselt << id;
        if (vorDemWechsel)
            co_await vorDemWechsel();
        aktiv = id;
    }

    QList<Profile> liste;
    QString aktiv;
    QStringList gewechselt;
    std::function<QCoro::Task<>()> vorDemWechsel;
};

/// A profile named `name`, its id the name in lower case.
inline Profile testProfil(const QString &name, const QString &pin = {}, bool kids = false, int avatar = 0)
{
    return Profile{name.toLower(), name, kids, pin, avatar};
}

} // namespace tolvek::test
