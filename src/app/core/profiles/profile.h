#pragma once

#include "core/utils/ordered_map.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

namespace tolvek {

/// One user profile: who it is, its child protection and its look. Screens edit the store's live object in place
/// and then save through `ProfileManager`. Everything else a profile owns lives in its data file.
struct Profile
{
    QString id;
    /// The display name.
    QString name;
    /// A child profile.
    bool isKids = false;
    /// The stored PIN: its salted hash, or the digits in plain from files of older versions; empty when none.
    /// Only `hatPin`, `setzePin` and `pinPasst` read or change it.
    QString pin;
    int avatarIndex = 0;
    /// The highest age rating a child profile may see.
    int maxFsk = 12;
    /// The categories a child profile may see, by section ("live", "vod", "series"), in stored order.
    OrderedMap<QString, QStringList> allowed{};
    /// Time of the last change in ms since the epoch ("at").
    qint64 updatedAtMs = 0;
    /// Created as a placeholder nobody chose ("auto").
    bool isAuto = false;
    /// A tombstone: the sync deletes the profile on the other devices ("del").
    bool deleted = false;
    /// Accent key; empty follows the installation.
    QString accent{};
    /// Language code ("lang"); empty follows the installation.
    QString language{};
    /// "an", "aus", or empty to follow the installation's glass design.
    QString glass{};
    /// Start-page look "klassisch" or "kacheln"; empty follows the installation.
    QString optik{};
    bool startseite = true;
    /// Time window of the start page's rows of new items, in hours ("startH").
    int startStunden = 24;
    bool startFilme = true;
    bool startSerien = true;
    QStringList startFilmKategorien{};
    QStringList startSerienKategorien{};
    /// Change stamp per stored key, for the sync's field-by-field merge.
    OrderedMap<QString, qint64> fAt{};

    /// A PIN is stored.
    bool hatPin() const { return !pin.isEmpty(); }
    /// Stores `neu` as a salted hash with a fresh salt; an empty `neu` removes the PIN. False, and the PIN
    /// unchanged, when no salt could be had. The caller saves with this profile as the changed one.
    bool setzePin(const QString &neu);
    /// Whether `eingabe` is this profile's PIN; false without a PIN and for an empty entry.
    bool pinPasst(const QString &eingabe) const;

    /// The allowed categories of `section`; empty when the section has no entry.
    QSet<QString> allowedFor(const QString &section) const;

    /// The stored object: the first eight keys always, the others only when they differ from their default.
    nlohmann::ordered_json toJson() const;
    /// The profile of a stored object; nothing when "id" or "name" is not a text (the entry is skipped). A value
    /// of the wrong type sets `wrongType`: it makes the whole file unreadable.
    static std::optional<Profile> fromJson(const nlohmann::ordered_json &object, bool &wrongType);
    /// The stored object without "id", "at", "fAt", "auto" and "del": what change detection compares.
    nlohmann::ordered_json vergleichsFelder() const;

    /// Marks a change made at `nowMs`: "at" and the stamp of every key of `keys` take that time, and the
    /// profile is no longer a placeholder.
    void touch(const QStringList &keys, qint64 nowMs);
    /// The start page's time window, 1 to 2160 hours.
    std::chrono::hours startFenster() const;
};

/// Access to the settings area for the active profile.
enum class EinstellungenZugang {
    frei,
    /// Open, with a warning that child protection has a gap.
    offenMitHinweis,
    /// Locked until the PIN of an adult profile is entered.
    nurMitPin,
};

/// The PIN guards: the profiles that are not child profiles and have a PIN, in list order.
QList<Profile> pinWaechter(const QList<Profile> &profiles);

/// The profiles that are not child profiles and have no PIN, in list order.
QList<Profile> offeneErwachsene(const QList<Profile> &profiles);

/// Whether `pin` opens what the guards of `profiles` protect: a non-empty entry that is the PIN of any guard.
bool pinOeffnet(const QString &pin, const QList<Profile> &profiles);

/// The gap in the child protection: with a child profile active, the other profiles that are not child profiles
/// and have no PIN, in list order (the child reaches them, and the settings, without a PIN). Empty otherwise.
QList<Profile> kinderschutzLuecke(const Profile &active, const QList<Profile> &profiles);

/// Open for an adult profile; for a child profile locked while any adult profile has a PIN, else open with the
/// warning about the gap.
EinstellungenZugang einstellungenZugang(const Profile &profile, const QList<Profile> &profiles);

/// The other profiles (by id) whose name is `name`, letter case and surrounding blanks aside: a rename asks for
/// their PINs, since profiles of one name are joined at the next start.
QList<Profile> gleichnamigeProfile(const Profile &profile, const QString &name, const QList<Profile> &profiles);

} // namespace tolvek
