#pragma once

#include "core/sport/sport_ligen.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

namespace tolvek {

/// The league-key migration rules of a filter file: where old keys ("<land>|", "<land>|<liga>", "*|<liga>") moved
/// to, and the keys ("<land>|", "<land>|<liga>") that the file knows. Lets a league choice follow the server when
/// it renames or merges leagues or moves a country's leagues under another country key.
struct SportUmzug
{
    /// Old key to its target keys, in the order the file gives them.
    QHash<QString, QStringList> umzuege;
    QSet<QString> gueltig;

    /// The rules ("umzug") and valid keys ("sportarten") of a decoded filter file; none unless both exist.
    static std::optional<SportUmzug> aus(const nlohmann::ordered_json &body);

    /// `auswahl` with its outdated keys moved to their targets; none when that changes nothing. A key that is
    /// neither valid nor covered by a rule stays, and so does a key whose targets are all unknown.
    std::optional<SportLigen> anwenden(const SportLigen &auswahl) const;

    bool operator==(const SportUmzug &) const = default;
};

/// Reads the migration rules of a decoded filter file; none when the file holds no valid rules.
using SportUmzugLeser = std::function<std::optional<SportUmzug>(const nlohmann::ordered_json &body)>;

} // namespace tolvek
