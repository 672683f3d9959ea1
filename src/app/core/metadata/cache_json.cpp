/*
 * Converts cache entries to JSON text and back. Reading parses the whole text with simdjson and
 * puts the usable members in text order, so their ages count up from zero as they stand in the
 * file. A text that is no JSON object yields nothing at all, while a single member of the wrong
 * kind is merely skipped. Writing builds the object piece by piece from the oldest entry to the
 * newest and uses nlohmann::json only to quote strings. No state outlives a call.
 */
#include "core/metadata/cache_json.h"

#include <QByteArrayView>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <limits>
#include <string>

namespace tolvek {

namespace {

namespace dom = simdjson::dom;

// The returned object points into the parser's own document, so the parser must outlive it and
// must not parse again meanwhile. The bytes may go after the call, because the document holds its
// own copy of the strings.
std::optional<dom::object> objectOf(dom::parser &parser, const QByteArray &bytes)
{
    dom::object object;
    if (parser.parse(bytes.constData(), size_t(bytes.size())).get_object().get(object))
        return std::nullopt;
    return object;
}

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Quotes and escapes through the JSON library. Its replace handler turns invalid UTF-8 into the
// replacement character; the default handler would throw and lose the whole text over one bad
// string.
void appendQuoted(std::string &out, const std::string &utf8)
{
    out += nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The size is an estimate that saves reallocations, not a limit: 1000 entries at 12 bytes reserve
// 12002, the 2 being the braces.
std::string opened(qsizetype entries, qsizetype bytesEach)
{
    std::string out;
    out.reserve(size_t(entries * bytesEach + 2));
    out += '{';
    return out;
}

QString closed(std::string &out)
{
    out += '}';
    return QString::fromStdString(out);
}

} // namespace

std::optional<IntegerEntries> readIntegerMembers(const QString &text)
{
    dom::parser parser;
    const std::optional<dom::object> object = objectOf(parser, text.toUtf8());
    if (!object)
        return std::nullopt;
    // The whole file: the cache that reads it applies its own bound.
    IntegerEntries entries(std::max(IntegerEntries::kStandardBound, qsizetype(object->size())));
    entries.reserve(qsizetype(object->size()));
    for (const dom::key_value_pair field : *object) {
        int64_t value = 0;
        // Fractions and values outside an int are left out, not rounded or cut: 12.0 and
        // 3000000000 are both skipped.
        if (field.value.type() != dom::element_type::INT64 || field.value.get_int64().get(value) ||
            value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            continue;
        entries.put(textOf(field.key), int(value));
    }
    return entries;
}

std::optional<TextEntries> readTextsById(const QString &text)
{
    dom::parser parser;
    const std::optional<dom::object> object = objectOf(parser, text.toUtf8());
    if (!object)
        return std::nullopt;
    // The whole file: the cache that reads it applies its own bound.
    TextEntries entries(std::max(TextEntries::kStandardBound, qsizetype(object->size())));
    entries.reserve(qsizetype(object->size()));
    for (const dom::key_value_pair field : *object) {
        bool isNumber = false;
        // The whole name must be a number that fits: "42" gives 42, while "42a" or an overflowing
        // one is skipped.
        const qint64 id = QByteArrayView(field.key.data(), qsizetype(field.key.size())).toLongLong(&isNumber);
        std::string_view value;
        if (!isNumber || field.value.get_string().get(value))
            continue;
        entries.put(id, textOf(value));
    }
    return entries;
}

std::optional<TextMembers> readTextMembers(const QString &text)
{
    dom::parser parser;
    const std::optional<dom::object> object = objectOf(parser, text.toUtf8());
    if (!object)
        return std::nullopt;
    TextMembers entries;
    entries.reserve(qsizetype(object->size()));
    for (const dom::key_value_pair field : *object) {
        std::string_view value;
        if (field.value.get_string().get(value))
            continue;
        entries.put(textOf(field.key), textOf(value));
    }
    return entries;
}

QString writeIntegerMembers(const IntegerEntries &entries)
{
    std::string out = opened(entries.size(), 12);
    entries.forEachOldestFirst([&out](const QString &key, int value) {
        // Only the opening brace is there before the first entry, so no comma precedes it and an
        // empty cache becomes {}.
        if (out.size() > 1)
            out += ',';
        appendQuoted(out, key.toStdString());
        out += ':';
        out += std::to_string(value);
    });
    return closed(out);
}

QString writeTextsById(const TextEntries &entries)
{
    std::string out = opened(entries.size(), 32);
    entries.forEachOldestFirst([&out](qint64 id, const QString &text) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += std::to_string(id);
        out += "\":";
        appendQuoted(out, text.toStdString());
    });
    return closed(out);
}

QString writeTextMembers(const TextMembers &entries)
{
    std::string out = opened(entries.size(), 64);
    entries.forEachOldestFirst([&out](const QString &key, const QString &text) {
        if (out.size() > 1)
            out += ',';
        appendQuoted(out, key.toStdString());
        out += ':';
        appendQuoted(out, text.toStdString());
    });
    return closed(out);
}

} // namespace tolvek
