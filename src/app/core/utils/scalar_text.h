#pragma once

#include <optional>
#include <string>

namespace tolvek {

/// The kinds of JSON value that the readers of outside data tell apart, whichever JSON library decoded them.
enum class JsonKind { string, number, literal, null, container };

/// The one rule of every reader that takes "a value in text form" (providers send numbers as texts and texts as
/// numbers): a string stands as it is, a number or true/false as written. Null and containers have no text form
/// and read as missing: a list or object where a name or id belongs is no name (a channel called {"x":1} is no
/// channel), and writing one out would walk a nesting of any depth.
constexpr bool hasTextForm(JsonKind kind)
{
    return kind == JsonKind::string || kind == JsonKind::number || kind == JsonKind::literal;
}

/// The kind of a value of nlohmann's JSON, plain or ordered.
template <typename Json> JsonKind jsonKindOf(const Json &value)
{
    if (value.is_string())
        return JsonKind::string;
    if (value.is_number())
        return JsonKind::number;
    if (value.is_boolean())
        return JsonKind::literal;
    return value.is_null() ? JsonKind::null : JsonKind::container;
}

/// The text form of a nlohmann value by the rule above; none for null and containers.
template <typename Json> std::optional<std::string> scalarText(const Json &value)
{
    const JsonKind kind = jsonKindOf(value);
    if (!hasTextForm(kind))
        return std::nullopt;
    if (kind == JsonKind::string)
        return value.template get_ref<const std::string &>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tolvek
