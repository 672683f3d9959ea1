#pragma once

// Typed reading of the sport data files; included by the readers' sources only.

#include "core/sport/sportart.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tolvek::sportjson {

using Json = nlohmann::ordered_json;

/// The value under `key`, or nullptr when it is absent or null: both mean "not given".
const Json *wert(const Json &objekt, const char *key);

/// The sport named by the text under "sport"; none for any other value, which names no sport of the program.
std::optional<Sportart> sportVon(const Json &objekt);

/// A text, empty when not given; throws `SportTypFehler` for any other type.
QString text(const Json &objekt, const char *key);
/// A text, none when not given; throws `SportTypFehler` for any other type.
std::optional<QString> textOderNichts(const Json &objekt, const char *key);

/// A number as an int with its fraction dropped; throws `SportTypFehler` when it is no number, not finite or
/// outside the range of int. `name` names the value in the error.
int alsGanzzahl(const Json &zahl, const char *name);
/// `alsGanzzahl` of the value under `key`; none when not given.
std::optional<int> ganzzahl(const Json &objekt, const char *key);
/// Seconds since the epoch (fraction dropped) as a local date-time; none when not given. Throws like `alsGanzzahl`
/// beyond the range of dates (±8.64e12 seconds).
std::optional<QDateTime> zeitpunkt(const Json &objekt, const char *key);

} // namespace tolvek::sportjson
