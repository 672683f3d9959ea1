#pragma once

#include "core/config/optik.h"
#include "core/profiles/profile.h"
#include "core/sport/sport_ligen.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tolvek {

/// The user profiles and the active one. Plain default until the profiles subsystem exists: one implicit
/// profile that takes its look from the installation's settings.
class ProfileManager : public Seam<ProfileManager>
{
public:
    virtual ~ProfileManager() = default;
    /// Loads the category order of the active profile.
    virtual QCoro::Task<> init();
    /// The active profile. The implicit profile is the installation's own: "default", no child protection.
    virtual Profile active() const { return Profile{QStringLiteral("default"), {}, false, {}, 0}; }

    /// The profiles in stored order. The implicit profile is not one of them: the list stays empty.
    virtual QList<Profile> profiles() const { return {}; }
    /// The active profile's id.
    virtual QString activeId() const { return active().id; }
    /// Makes the profile with this id active and rebuilds the interface; nothing when the id is the active one
    /// or no profile has it, which with the implicit profile is always the case.
    virtual QCoro::Task<> switchTo(QString id)
    {
        Q_UNUSED(id);
        co_return;
    }

    /// Applies the active profile's language; the implicit profile has none of its own.
    virtual void applyProfileLook() {}
    /// The accent name in effect: the profile's own, else the installation's.
    virtual QString effectiveAccent() const;
    /// The start-page look in effect: the profile's own, else the installation's.
    virtual Optik effectiveOptik() const;
    /// Whether glass panels are drawn: never from performance level 1 on; else the profile's choice, else the
    /// installation's.
    virtual bool effectiveGlass() const;
    /// The active profile's glass choice: "an", "aus", or empty to follow the installation. The implicit profile
    /// leaves it open.
    virtual QString glassChoice() const { return {}; }

    /// The active profile's league choice. The implicit profile keeps its choice in memory only.
    virtual SportLigen sportLigen() const { return m_sportLigen; }
    /// Replaces the active profile's league choice.
    virtual QCoro::Task<> sportLigenNachziehen(SportLigen ligen);
    /// The active profile's favourite clubs, written as the calendar writes them. The implicit profile has none.
    virtual QStringList sportVereine() const { return {}; }
    /// Whether a league passes the league choice: everything passes an empty choice; otherwise a chosen country
    /// passes all its leagues (empty list) or the listed ones, and an event held for another country
    /// (`austragung`) passes when that whole country is chosen.
    bool sportPasst(const QString &land, const QString &liga, const QString &austragung = {}) const;

    /// The active profile's last live channel; 0 for none. The implicit profile keeps it in memory only.
    virtual qint64 lastLiveChannel() const { return m_lastLiveChannel; }
    /// Stores `streamId` as the active profile's last live channel.
    virtual QCoro::Task<> saveLastLiveChannel(qint64 streamId);

private:
    SportLigen m_sportLigen;
    qint64 m_lastLiveChannel = 0;
};

} // namespace tolvek
