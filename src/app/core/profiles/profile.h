#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tolvek {

/// One user profile, as far as the shared dialogs read it. The profile store adds the rest of a profile's data.
struct Profile
{
    QString id;
    /// The display name.
    QString name;
    /// A child profile.
    bool isKids = false;
    /// Empty when the profile has no PIN; an entry matches it when it is the same text.
    QString pin;
    int avatarIndex = 0;
    /// The highest age rating a child profile may see.
    int maxFsk = 12;
    /// The categories a child profile may see, by section ("live", "vod", "series").
    QHash<QString, QSet<QString>> allowed{};

    /// The allowed categories of `section`; empty when the section has no entry.
    QSet<QString> allowedFor(const QString &section) const { return allowed.value(section); }
};

/// The PIN guards: the profiles that are not child profiles and have a PIN, in list order.
QList<Profile> pinWaechter(const QList<Profile> &profiles);

/// Whether `pin` opens what the guards of `profiles` protect: a non-empty entry equal to the PIN of any guard.
bool pinOeffnet(const QString &pin, const QList<Profile> &profiles);

/// The gap in the child protection: with a child profile active, the other profiles that are not child profiles
/// and have no PIN, in list order (the child reaches them, and the settings, without a PIN). Empty otherwise.
QList<Profile> kinderschutzLuecke(const Profile &active, const QList<Profile> &profiles);

} // namespace tolvek
