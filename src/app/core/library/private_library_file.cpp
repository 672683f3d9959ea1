/*
 * Converts between the library's JSON text and its category list, leaving the credentials as they
 * come. On the way in, read parses the text, category takes each entry of the list and source each
 * entry inside it; both skip an entry that lacks its required keys. A value of the wrong type is
 * treated more strictly: text and array throw WrongType, and read then gives up the whole text. On
 * the way out, write uses the same keys, so a key changed on one side must change on the other.
 */
#include "core/library/private_library_file.h"

#include <nlohmann/json.hpp>

namespace tolvek::libraryfile {

namespace {

using Json = nlohmann::ordered_json;

struct WrongType
{};

bool present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && !found->is_null();
}

// A text that is there; a value of another type ends the reading.
QString text(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    if (!found->is_string())
        throw WrongType{};
    return QString::fromStdString(found->get<std::string>());
}

// The array under `key`: missing or null is an empty one.
const Json &array(const Json &object, const char *key)
{
    // Static because a reference is returned: callers loop over it after the function has ended.
    static const Json empty = Json::array();
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return empty;
    if (!found->is_array())
        throw WrongType{};
    return *found;
}

std::optional<LibrarySource> source(const Json &entry)
{
    // An entry without id or path is skipped alone, but an id that is a number throws and ends the
    // whole reading.
    if (!entry.is_object() || !present(entry, "id") || !present(entry, "path"))
        return std::nullopt;
    return LibrarySource(text(entry, "id"), sourceTypeFrom(text(entry, "type")), text(entry, "path"),
                         SealedValue(text(entry, "user")), SealedValue(text(entry, "pass")));
}

std::optional<PrivateCategory> category(const Json &entry)
{
    if (!entry.is_object() || !present(entry, "id") || !present(entry, "name"))
        return std::nullopt;
    PrivateCategory out;
    out.id = text(entry, "id");
    out.name = text(entry, "name");
    out.kind = privateKindFrom(text(entry, "kind"));
    const auto adult = entry.find("adult");
    // Read leniently, unlike the other values: a non-boolean such as 1 or "true" counts as false
    // and does not throw.
    out.adult = adult != entry.end() && adult->is_boolean() && adult->get<bool>();
    for (const Json &s : array(entry, "sources"))
        if (std::optional<LibrarySource> taken = source(s))
            out.sources.append(std::move(*taken));
    return out;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

std::optional<QList<PrivateCategory>> read(const QString &text)
{
    // With exceptions off, malformed text gives a discarded value, which is no object and so
    // leaves at the next check.
    const Json file = Json::parse(text.toStdString(), nullptr, false);
    if (!file.is_object())
        return std::nullopt;
    try {
        QList<PrivateCategory> categories;
        for (const Json &entry : array(file, "categories"))
            if (std::optional<PrivateCategory> taken = category(entry))
                categories.append(std::move(*taken));
        return categories;
    } catch (const WrongType &) {
        return std::nullopt;
    }
}

QString write(const QList<PrivateCategory> &categories)
{
    Json list = Json::array();
    for (const PrivateCategory &c : categories) {
        Json sources = Json::array();
        for (const LibrarySource &s : c.sources)
            sources.push_back(Json{{"id", utf8(s.id())},
                                   {"type", utf8(sourceTypeName(s.type()))},
                                   {"path", utf8(s.path())},
                                   {"user", utf8(s.user())},
                                   {"pass", utf8(s.pass())}});
        list.push_back(Json{{"id", utf8(c.id)},
                            {"name", utf8(c.name)},
                            {"kind", utf8(privateKindName(c.kind))},
                            {"adult", c.adult},
                            {"sources", std::move(sources)}});
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default one would throw
    // and give no text.
    return QString::fromStdString(
        Json{{"categories", std::move(list)}}.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace tolvek::libraryfile
