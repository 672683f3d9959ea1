#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

namespace tolvek {

/// The league-key migration rules of a filter file: where old keys ("<land>|", "<land>|<liga>", "*|<liga>") moved
/// to, and the keys ("<land>|", "<land>|<liga>") that the file knows.
struct SportUmzug
{
    /// Old key to its target keys, in the order the file gives them.
    QHash<QString, QStringList> umzuege;
    QSet<QString> gueltig;

    bool operator==(const SportUmzug &) const = default;
};

/// Reads the migration rules of a decoded filter file; none when the file holds no valid rules.
using SportUmzugLeser = std::function<std::optional<SportUmzug>(const nlohmann::ordered_json &body)>;

} // namespace tolvek
