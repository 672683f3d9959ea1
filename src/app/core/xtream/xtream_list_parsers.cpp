#include "core/models/title_year.h"
#include "core/xtream/xtream_parsers.h"
#include "core/xtream/xtream_urls.h"
#include "core/xtream/xtream_values.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstring>
#include <unordered_map>

// The big lists are read in one forward pass with simdjson's on-demand reader: no document tree is built,
// strings without escapes go straight from the reply into the models.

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

/// The string of a value known to be a string; without escapes it is read from the reply itself.
bool readString(od::value &value, QString &out)
{
    const std::string_view token = tokenOf(value);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (!std::memchr(inner.data(), '\\', inner.size())) {
            out = QString::fromUtf8(inner.data(), qsizetype(inner.size()));
            return true;
        }
    }
    std::string_view unescaped;
    if (value.get_string().get(unescaped))
        return false;
    out = QString::fromUtf8(unescaped.data(), qsizetype(unescaped.size()));
    return true;
}

od::json_type typeOf(od::value &value, bool &ok)
{
    od::json_type type = od::json_type::null;
    ok = !value.type().get(type);
    return type;
}

/// A text field: text, or missing (absent or null), or another kind.
TextKind readText(od::value &value, QString &out)
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::string:
        return ok && readString(value, out) ? TextKind::text : TextKind::other;
    case od::json_type::null:
        return ok ? TextKind::missing : TextKind::other;
    default:
        return TextKind::other;
    }
}

TextKind readText(od::value &value, std::optional<QString> &out)
{
    QString text;
    const TextKind kind = readText(value, text);
    if (kind == TextKind::text)
        out = std::move(text);
    return kind;
}

/// The value as text whatever its kind: strings as they are, numbers and literals as written. Containers
/// have no text form here.
TextKind readTextForm(od::value &value, QString &out)
{
    bool ok = false;
    const od::json_type type = typeOf(value, ok);
    if (!ok)
        return TextKind::other;
    switch (type) {
    case od::json_type::string:
        return readString(value, out) ? TextKind::text : TextKind::other;
    case od::json_type::null:
        return TextKind::missing;
    case od::json_type::number:
    case od::json_type::boolean: {
        const std::string_view token = tokenOf(value);
        out = QString::fromLatin1(token.data(), qsizetype(token.size()));
        return TextKind::text;
    }
    default:
        return TextKind::other;
    }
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
    QString text;
    return readTextForm(value, text) == TextKind::text && text == QLatin1String("1");
}

/// Category ids repeat across thousands of items; equal ids share one string.
class CategoryIds
{
public:
    TextKind read(od::value &value, std::optional<QString> &out)
    {
        bool ok = false;
        const od::json_type type = typeOf(value, ok);
        if (ok && (type == od::json_type::string || type == od::json_type::number)) {
            std::string_view token = tokenOf(value);
            if (type == od::json_type::string && token.size() >= 2)
                token = token.substr(1, token.size() - 2);
            if (!std::memchr(token.data(), '\\', token.size())) {
                std::string key(token);
                auto it = m_known.find(key);
                if (it == m_known.end())
                    it =
                        m_known.emplace(std::move(key), QString::fromUtf8(token.data(), qsizetype(token.size()))).first;
                out = it->second;
                return TextKind::text;
            }
        }
        QString text;
        const TextKind kind = readTextForm(value, text);
        if (kind == TextKind::text)
            out = std::move(text);
        return kind;
    }

private:
    std::unordered_map<std::string, QString> m_known;
};

struct Context
{
    StreamUrlBuilder urls;
    CategoryIds categories;
};

bool is(const simdjson::ondemand::raw_json_string &key, std::string_view name)
{
    return key.unsafe_is_equal(name);
}

Outcome readLive(od::object &object, Context &context, LiveChannel &channel)
{
    std::optional<qint64> id;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id"))
                id = readInt(value);
            else if (is(key, "stream_icon") && readText(value, channel.logo) == TextKind::other)
                return Outcome::skip;
            break;
        case 'n':
            if (is(key, "name") && readText(value, channel.name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "category_id") && context.categories.read(value, channel.categoryId) == TextKind::other)
                return Outcome::skip;
            break;
        case 'e':
            if (is(key, "epg_channel_id")) {
                QString ignored;
                if (readText(value, ignored) == TextKind::other)
                    return Outcome::skip;
            }
            break;
        case 't':
            if (is(key, "tv_archive"))
                channel.archive = readFlag(value);
            break;
        default:
            break;
        }
    }
    channel.name = std::move(channel.name).trimmed();
    if (!id || channel.name.isEmpty())
        return Outcome::skip;
    channel.streamId = *id;
    channel.url = context.urls.url(*id, u"ts");
    return Outcome::keep;
}

Outcome readVod(od::object &object, Context &context, VodItem &item)
{
    std::optional<qint64> id, tmdb, tmdbAlt, year, added;
    QString name;
    QString extension;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id"))
                id = readInt(value);
            else if (is(key, "stream_icon") && readText(value, item.icon) == TextKind::other)
                return Outcome::skip;
            break;
        case 'n':
            if (is(key, "name") && readText(value, name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "category_id")) {
                if (context.categories.read(value, item.categoryId) == TextKind::other)
                    return Outcome::skip;
            } else if (is(key, "container_extension") && readText(value, extension) == TextKind::other) {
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
                item.rating = readReal(value);
            break;
        case 'i':
            if (is(key, "is_adult"))
                item.adult = readInt(value) == 1;
            break;
        default:
            break;
        }
    }
    name = std::move(name).trimmed();
    if (!id || name.isEmpty())
        return Outcome::skip;
    TitleYear split = splitTitleYear(name);
    extension = std::move(extension).trimmed();
    item.streamId = *id;
    item.title = std::move(split.title);
    item.url = context.urls.url(*id, extension.isEmpty() ? QStringView(u"mp4") : QStringView(extension));
    item.year = year ? toInt(year) : split.year;
    item.tmdbId = toInt(tmdb ? tmdb : tmdbAlt);
    if (added)
        // The same moment in UTC form: a local conversion checks the time-zone file once per film, which
        // costs more than the rest of the parse. Comparisons are unaffected; toLocalTime() shows it.
        item.added = timeFromSecs(*added, Qt::UTC);
    return Outcome::keep;
}

Outcome readSeries(od::object &object, Context &context, SeriesItem &series)
{
    std::optional<qint64> id, year;
    QString name;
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
            if (is(key, "name") && readText(value, name) == TextKind::other)
                return Outcome::skip;
            break;
        case 'c':
            if (is(key, "cover")) {
                if (readText(value, series.cover) == TextKind::other)
                    return Outcome::skip;
            } else if (is(key, "category_id") && context.categories.read(value, series.categoryId) == TextKind::other) {
                return Outcome::skip;
            }
            break;
        case 'r':
            if (is(key, "rating"))
                series.rating = readReal(value);
            break;
        case 'y':
            if (is(key, "year"))
                year = readInt(value);
            break;
        case 'p':
            if (is(key, "plot") && readText(value, series.plot) == TextKind::other)
                return Outcome::skip;
            break;
        case 'l':
            if (is(key, "last_modified")) {
                QString text;
                if (readTextForm(value, text) == TextKind::text)
                    series.lastModified = std::move(text);
            }
            break;
        default:
            break;
        }
    }
    name = std::move(name).trimmed();
    if (!id || name.isEmpty())
        return Outcome::skip;
    TitleYear split = splitTitleYear(name);
    series.seriesId = *id;
    series.title = std::move(split.title);
    series.year = year ? toInt(year) : split.year;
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
    Context context{StreamUrlBuilder(job.baseUrl, kind, job.username, job.password), {}};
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
