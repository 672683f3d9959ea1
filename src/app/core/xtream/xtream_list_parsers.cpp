#include "core/models/catalog_arena_builder.h"
#include "core/models/title_year.h"
#include "core/utils/scalar_text.h"
#include "core/xtream/xtream_parsers.h"
#include "core/xtream/xtream_urls.h"
#include "core/xtream/xtream_values.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cstring>

// The big lists are read in one forward pass with simdjson's on-demand reader: no document tree is built,
// and texts go from the reply into the list's arena as UTF-8, with no QString in between.

namespace tolvek {

namespace {

namespace od = simdjson::ondemand;
using namespace xtream_values;

enum class Outcome { keep, skip, broken };

/// What a field holds, read as text.
enum class TextKind { missing, text, other };

/// simdjson reads a little past the end of the text; a reply buffer usually has that room already, else it
/// grows in place.
bool ensurePadding(QByteArray &text)
{
    if (qsizetype(text.data_ptr().freeSpaceAtEnd()) < qsizetype(simdjson::SIMDJSON_PADDING))
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return qsizetype(text.data_ptr().freeSpaceAtEnd()) >= qsizetype(simdjson::SIMDJSON_PADDING);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

/// The value's own text in the reply. The reader's raw token runs on to the next token, so in a
/// pretty-printed reply it ends in white space, which is no part of the value.
std::string_view tokenOf(od::value &value)
{
    std::string_view token = value.raw_json_token();
    while (!token.empty() && isBlank(token.back()))
        token.remove_suffix(1);
    return token;
}

/// The text of a string value: straight from the reply when it holds no escapes, else unescaped by the reader.
/// Either way the view lasts as long as the document that is being read.
bool viewString(od::value &value, std::string_view &out)
{
    const std::string_view token = tokenOf(value);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (!std::memchr(inner.data(), '\\', inner.size())) {
            out = inner;
            return true;
        }
    }
    return !value.get_string().get(out);
}

od::json_type typeOf(od::value &value, bool &ok)
{
    od::json_type type = od::json_type::null;
    ok = !value.type().get(type);
    return type;
}

/// A text field: text, or missing (absent or null), or another kind. `out` changes only for a text.
TextKind viewText(od::value &value, std::string_view &out)
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::string:
        return ok && viewString(value, out) ? TextKind::text : TextKind::other;
    case od::json_type::null:
        return ok ? TextKind::missing : TextKind::other;
    default:
        return TextKind::other;
    }
}

JsonKind onDemandKindOf(od::json_type type)
{
    switch (type) {
    case od::json_type::string:
        return JsonKind::string;
    case od::json_type::number:
        return JsonKind::number;
    case od::json_type::boolean:
        return JsonKind::literal;
    case od::json_type::null:
        return JsonKind::null;
    case od::json_type::array:
    case od::json_type::object:
        break;
    }
    return JsonKind::container;
}

/// The value in its text form (`hasTextForm`): strings as they are, numbers and literals as written.
TextKind viewTextForm(od::value &value, std::string_view &out)
{
    bool ok = false;
    const od::json_type type = typeOf(value, ok);
    if (!ok)
        return TextKind::other;
    const JsonKind kind = onDemandKindOf(type);
    if (kind == JsonKind::null)
        return TextKind::missing;
    if (!hasTextForm(kind))
        return TextKind::other;
    if (kind == JsonKind::string)
        return viewString(value, out) ? TextKind::text : TextKind::other;
    out = tokenOf(value);
    return TextKind::text;
}

/// A number as the reader holds it (`Raw`), or a text that `fromText` reads as one.
template <typename Raw, typename T>
std::optional<T> readNumber(od::value &value, std::optional<T> (*fromText)(std::string_view))
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::number: {
        Raw number{};
        if (ok && !value.get<Raw>().get(number))
            return T(number);
        return std::nullopt;
    }
    case od::json_type::string: {
        std::string_view text;
        if (ok && !value.get_string().get(text))
            return fromText(text);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

/// An integer, or a text of decimal digits.
std::optional<qint64> readInt(od::value &value)
{
    return readNumber<int64_t>(value, &decimalInt);
}

/// A number, or a text holding one.
std::optional<double> readReal(od::value &value)
{
    return readNumber<double>(value, &decimalReal);
}

/// True when the value's text form is "1".
bool readFlag(od::value &value)
{
    std::string_view text;
    return viewTextForm(value, text) == TextKind::text && text == "1";
}

/// An optional field read with `view`: set when it holds a text, kept as it is when missing (so that a later
/// null does not undo an earlier text); false for another kind, which makes the element skipped.
bool readOptional(od::value &value, std::optional<std::string_view> &out,
                  TextKind (*view)(od::value &, std::string_view &))
{
    std::string_view text;
    switch (view(value, text)) {
    case TextKind::text:
        out = text;
        return true;
    case TextKind::missing:
        return true;
    case TextKind::other:
        break;
    }
    return false;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// An ASCII byte that trimming keeps; a byte outside ASCII may belong to a Unicode space.
bool isKeptByte(char c)
{
    return static_cast<unsigned char>(c) < 0x80 && !isAsciiSpace(c);
}

/// Trimming (as QString::trimmed) leaves the text as it is.
bool hasKeptEnds(std::string_view text)
{
    return !text.empty() && isKeptByte(text.front()) && isKeptByte(text.back());
}

QString decoded(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

/// The text trimmed as QString::trimmed does, put into the arena. Only texts that begin or end with a blank
/// or a byte outside ASCII go through QString.
ArenaText trimmedText(CatalogArenaBuilder &builder, std::string_view utf8)
{
    if (utf8.empty() || hasKeptEnds(utf8))
        return builder.text(utf8);
    return builder.text(QStringView(decoded(utf8).trimmed()));
}

/// The name trimmed and split into title and year as `splitTitleYear` does, the title put into the arena.
/// False when nothing is left of the name.
bool titleAndYear(CatalogArenaBuilder &builder, std::string_view name, ArenaText &title, std::optional<int> &year)
{
    if (hasKeptEnds(name)) {
        year = trailingYear(name);
        std::string_view rest = year ? name.substr(0, name.size() - 6) : name;
        while (!rest.empty() && isAsciiSpace(rest.back()))
            rest.remove_suffix(1);
        if (rest.empty() || isKeptByte(rest.back())) {
            title = builder.text(rest);
            return true;
        }
    }
    const QString trimmed = decoded(name).trimmed();
    if (trimmed.isEmpty())
        return false;
    const TitleYear split = splitTitleYear(trimmed);
    title = builder.text(QStringView(split.title));
    year = split.year;
    return true;
}

struct Context
{
    explicit Context(QString addressPrefix)
        : builder(std::move(addressPrefix)), liveExtension(builder.sharedText("ts")),
          defaultExtension(builder.sharedText("mp4"))
    {}

    /// "container_extension" trimmed, "mp4" for none, as it ends an address. Most are plain and shared as
    /// they stand.
    ArenaText extension(std::optional<std::string_view> given)
    {
        const std::string_view utf8 = given.value_or(std::string_view());
        const bool plain = !utf8.empty() && std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        if (plain)
            return builder.sharedText(utf8);
        const QString trimmed = decoded(utf8).trimmed();
        if (trimmed.isEmpty())
            return defaultExtension;
        const QByteArray segment = StreamUrlBuilder::extensionSegment(trimmed).toUtf8();
        return builder.sharedText(std::string_view(segment.constData(), size_t(segment.size())));
    }

    ArenaText text(std::optional<std::string_view> utf8) { return utf8 ? builder.text(*utf8) : ArenaText(); }
    quint32 category(std::optional<std::string_view> id) { return id ? builder.shared(*id) : 0; }

    CatalogArenaBuilder builder;
    ArenaText liveExtension;
    ArenaText defaultExtension;
};

bool is(const simdjson::ondemand::raw_json_string &key, std::string_view name)
{
    return key.unsafe_is_equal(name);
}

Outcome readLive(od::object &object, Context &context, LiveChannel &channel)
{
    std::optional<qint64> id;
    std::string_view name;
    std::optional<std::string_view> logo, category;
    bool archive = false;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id")) {
                id = readInt(value);
            } else if (is(key, "stream_icon") && !readOptional(value, logo, viewText)) {
                return Outcome::skip;
            }
            break;
        case 'n':
            if (is(key, "name") && viewText(value, name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "category_id") && !readOptional(value, category, viewTextForm))
                return Outcome::skip;
            break;
        case 'e':
            if (is(key, "epg_channel_id")) {
                std::string_view ignored;
                if (viewText(value, ignored) == TextKind::other)
                    return Outcome::skip;
            }
            break;
        case 't':
            if (is(key, "tv_archive"))
                archive = readFlag(value);
            break;
        default:
            break;
        }
    }
    if (!id)
        return Outcome::skip;
    CatalogArenaBuilder &builder = context.builder;
    const ArenaText trimmedName = trimmedText(builder, name);
    if (trimmedName.utf8().empty())
        return Outcome::skip;
    channel = LiveChannel(builder, {.streamId = *id,
                                    .name = trimmedName,
                                    .address = context.liveExtension,
                                    .logo = context.text(logo),
                                    .categoryId = context.category(category),
                                    .archive = archive});
    return Outcome::keep;
}

Outcome readVod(od::object &object, Context &context, VodItem &item)
{
    std::optional<qint64> id, tmdb, tmdbAlt, year, added;
    std::optional<double> rating;
    std::string_view name;
    std::optional<std::string_view> icon, category, extension;
    bool adult = false;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id")) {
                id = readInt(value);
            } else if (is(key, "stream_icon") && !readOptional(value, icon, viewText)) {
                return Outcome::skip;
            }
            break;
        case 'n':
            if (is(key, "name") && viewText(value, name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "category_id")) {
                if (!readOptional(value, category, viewTextForm))
                    return Outcome::skip;
            } else if (is(key, "container_extension") && !readOptional(value, extension, viewText)) {
                return Outcome::skip;
            }
            break;
        case 'a':
            if (is(key, "added"))
                added = readInt(value);
            break;
        case 'y':
            if (is(key, "year"))
                year = readInt(value);
            break;
        case 't':
            if (is(key, "tmdb"))
                tmdb = readInt(value);
            else if (is(key, "tmdb_id"))
                tmdbAlt = readInt(value);
            break;
        case 'r':
            if (is(key, "rating"))
                rating = readReal(value);
            break;
        case 'i':
            if (is(key, "is_adult"))
                adult = readInt(value) == 1;
            break;
        default:
            break;
        }
    }
    if (!id)
        return Outcome::skip;
    CatalogArenaBuilder &builder = context.builder;
    VodItem::Parts parts{.streamId = *id};
    std::optional<int> nameYear;
    if (!titleAndYear(builder, name, parts.title, nameYear))
        return Outcome::skip;
    parts.address = context.extension(extension);
    parts.icon = context.text(icon);
    // A local conversion checks the time-zone file once per film, which costs more than the rest of the
    // parse; the moment is the same, and the record hands it out in UTC form.
    if (added && timeFromSecs(*added, Qt::UTC))
        parts.addedSecs = *added;
    if (rating)
        parts.rating = *rating;
    parts.year = year ? toInt(year) : nameYear;
    parts.tmdbId = toInt(tmdb ? tmdb : tmdbAlt);
    parts.categoryId = context.category(category);
    parts.adult = adult;
    item = VodItem(builder, parts);
    return Outcome::keep;
}

Outcome readSeries(od::object &object, Context &context, SeriesItem &series)
{
    std::optional<qint64> id, year;
    std::optional<double> rating;
    std::string_view name, lastModified;
    std::optional<std::string_view> cover, plot, category;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        switch (*key.raw()) {
        case 's':
            if (is(key, "series_id"))
                id = readInt(value);
            break;
        case 'n':
            if (is(key, "name") && viewText(value, name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "cover")) {
                if (!readOptional(value, cover, viewText))
                    return Outcome::skip;
            } else if (is(key, "category_id") && !readOptional(value, category, viewTextForm)) {
                return Outcome::skip;
            }
            break;
        case 'r':
            if (is(key, "rating"))
                rating = readReal(value);
            break;
        case 'y':
            if (is(key, "year"))
                year = readInt(value);
            break;
        case 'p':
            if (is(key, "plot") && !readOptional(value, plot, viewText))
                return Outcome::skip;
            break;
        case 'l':
            if (is(key, "last_modified"))
                viewTextForm(value, lastModified);
            break;
        default:
            break;
        }
    }
    if (!id)
        return Outcome::skip;
    CatalogArenaBuilder &builder = context.builder;
    SeriesItem::Parts parts{.seriesId = *id};
    std::optional<int> nameYear;
    if (!titleAndYear(builder, name, parts.title, nameYear))
        return Outcome::skip;
    parts.cover = context.text(cover);
    parts.plot = context.text(plot);
    parts.lastModified = builder.text(lastModified);
    if (rating)
        parts.rating = *rating;
    parts.year = year ? toInt(year) : nameYear;
    parts.categoryId = context.category(category);
    series = SeriesItem(builder, parts);
    return Outcome::keep;
}

enum class ArrayRead { ok, notAnArray, broken };

/// Reads every element of the array in `data` (which has `capacity` readable bytes) and appends the kept
/// ones to `items`. `notAnArray` when the text does not begin like an array (it may still be valid JSON of
/// another shape); `broken` when the array is not valid to its end.
template <typename Item, typename Reader>
ArrayRead readArray(od::parser &parser, const char *data, size_t size, size_t capacity, Context &context, Reader read,
                    QList<Item> &items)
{
    od::document document;
    if (parser.iterate(data, size, capacity).get(document))
        return ArrayRead::broken;
    od::array array;
    if (const simdjson::error_code error = document.get_array().get(array))
        return error == simdjson::INCORRECT_TYPE ? ArrayRead::notAnArray : ArrayRead::broken;
    if (items.isEmpty()) {
        size_t count = 0;
        if (array.count_elements().get(count))
            return ArrayRead::broken;
        items.reserve(qsizetype(count));
    }
    for (auto element : array) {
        od::value value;
        if (std::move(element).get(value))
            return ArrayRead::broken;
        bool ok = false;
        const od::json_type type = typeOf(value, ok);
        if (!ok)
            return ArrayRead::broken;
        if (type != od::json_type::object)
            continue;
        od::object object;
        if (value.get_object().get(object))
            return ArrayRead::broken;
        Item item;
        switch (read(object, context, item)) {
        case Outcome::keep:
            items.append(std::move(item));
            break;
        case Outcome::skip:
            break;
        case Outcome::broken:
            return ArrayRead::broken;
        }
    }
    // Anything after the list makes the reply invalid.
    return document.current_location().error() != simdjson::SUCCESS ? ArrayRead::ok : ArrayRead::broken;
}

constexpr size_t kPieceBytes = 1 << 20;

/// Reads a big list in pieces of about a megabyte, so that the parser's index stays small however large the
/// reply is. A piece ends where one element ends and the next begins with the first element's first key,
/// and is read as an array of its own. None when the reply does not split that way or a piece does not
/// read cleanly (a cut inside a text or a nested list): the caller then reads the whole reply at once.
template <typename Item, typename Reader>
std::optional<QList<Item>> readInPieces(const QByteArray &text, Context &context, Reader read)
{
    std::string_view rest(text.constData(), size_t(text.size()));
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && isBlank(rest.back()))
        rest.remove_suffix(1);
    if (rest.size() < 2 * kPieceBytes || rest.front() != '[' || rest.back() != ']')
        return std::nullopt;
    rest = rest.substr(1, rest.size() - 2);
    const size_t keyEnd = rest.find('"', 2);
    if (!rest.starts_with("{\"") || keyEnd == std::string_view::npos)
        return std::nullopt;
    // "},{" and the first key, as in `},{"num":`.
    const std::string boundary = "}," + std::string(rest.substr(0, keyEnd + 1)) + ":";
    const size_t total = rest.size();

    od::parser parser;
    if (parser.allocate(2 * kPieceBytes))
        return std::nullopt;
    std::string piece;
    QList<Item> items;
    while (!rest.empty()) {
        size_t cut = rest.size();
        if (rest.size() > 2 * kPieceBytes) {
            const size_t found = rest.find(boundary, kPieceBytes);
            if (found == std::string_view::npos)
                return std::nullopt;
            cut = found + 1;
        }
        piece.reserve(cut + 2 + simdjson::SIMDJSON_PADDING);
        piece.assign(1, '[');
        piece.append(rest.data(), cut);
        piece.push_back(']');
        if (readArray(parser, piece.data(), piece.size(), piece.capacity(), context, read, items) != ArrayRead::ok)
            return std::nullopt;
        if (rest.size() == total && cut < total) // room for the whole list, judged by the first piece
            items.reserve(qsizetype(double(items.size()) * double(total) / double(cut) * 1.02) + 16);
        rest.remove_prefix(std::min(rest.size(), cut + 1));
    }
    return items;
}

/// The list in the reply; none when the reply is not valid JSON. Valid JSON of another shape gives an empty list.
template <typename Item, typename Reader>
std::optional<QList<Item>> parseArray(ParseJob &job, QStringView kind, Reader read)
{
    Context context(StreamUrlBuilder(job.baseUrl, kind, job.username, job.password).prefix());
    if (std::optional<QList<Item>> items = readInPieces<Item>(job.text, context, read))
        return items;
    if (!ensurePadding(job.text))
        return std::nullopt;
    od::parser parser;
    QList<Item> items;
    const size_t capacity = size_t(job.text.size()) + size_t(job.text.data_ptr().freeSpaceAtEnd());
    switch (readArray(parser, job.text.constData(), size_t(job.text.size()), capacity, context, read, items)) {
    case ArrayRead::ok:
        return items;
    case ArrayRead::notAnArray:
        // Rare (an error object instead of the list): worth a full check of the text.
        if (nlohmann::json::accept(job.text.cbegin(), job.text.cend()))
            return QList<Item>();
        return std::nullopt;
    case ArrayRead::broken:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<LiveChannel>> parseLiveList(ParseJob job)
{
    return parseArray<LiveChannel>(job, u"live", readLive);
}

std::optional<QList<VodItem>> parseVodList(ParseJob job)
{
    return parseArray<VodItem>(job, u"movie", readVod);
}

std::optional<QList<SeriesItem>> parseSeriesList(ParseJob job)
{
    return parseArray<SeriesItem>(job, u"series", readSeries);
}

} // namespace tolvek
