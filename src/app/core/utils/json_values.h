#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Reading typed values out of the ordered JSON of data files, the same way in every store that uses them.

namespace tolvek {

/// The text elements of a JSON list in their order; other elements, and with `skipEmpty` empty texts, are left out.
QStringList jsonTexts(const nlohmann::ordered_json &list, bool skipEmpty = false);
/// A JSON list of `texts`.
nlohmann::ordered_json jsonTextList(const QStringList &texts);
/// A JSON integer as a 64-bit number; nothing for any other value and for unsigned ones beyond its range.
std::optional<qint64> jsonInteger(const nlohmann::ordered_json &value);
/// Any finite JSON number truncated toward zero; nothing for any other value.
std::optional<qint64> jsonTruncated(const nlohmann::ordered_json &value);
/// The text under `key` of an object; empty when it is missing or not a text.
QString jsonText(const nlohmann::ordered_json &object, const char *key);
/// Whether the value under `key` of an object is the boolean true.
bool jsonIsTrue(const nlohmann::ordered_json &object, const char *key);

} // namespace tolvek
