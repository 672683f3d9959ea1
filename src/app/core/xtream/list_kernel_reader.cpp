#include "core/utils/scalar_text.h"
#include "core/xtream/list_kernel.h"
#include "core/xtream/xtream_values.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__AVX512VBMI2__) || defined(__AVX2__)
#include <immintrin.h>
#endif

// The JSON walk of the big lists with simdjson's on-demand reader: no document tree is built, and texts stay
// views into the reply. This file is built once for each kernel (TOLVEK_LIST_KERNEL names it, and the build
// sets SIMDJSON_BUILTIN_IMPLEMENTATION and the instruction set to match); without those it is the portable
// kernel of the baseline target. Everything here stays in the kernel's own namespace.

#ifndef TOLVEK_LIST_KERNEL
#define TOLVEK_LIST_KERNEL builtin
#endif

namespace tolvek::list_kernel::TOLVEK_LIST_KERNEL {

namespace {

namespace od = simdjson::ondemand;
using xtream_values::decimalInt;
using xtream_values::decimalReal;

enum class Outcome { keep, skip, broken };

/// What a field holds, read as text.
enum class TextKind { missing, text, other };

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

/// Room for the texts of one element that the kernel unescapes itself, emptied for each element, and a note of the
/// texts that did not unescape, kept for the whole read. The room is taken from the system only when first used, so
/// that kernels that never use it pay nothing.
class Scratch
{
public:
    explicit Scratch(size_t capacity) : m_capacity(capacity) {}

    /// None when the element's texts would not fit (they always do when the capacity is the piece's size).
    char *take(size_t size)
    {
        if (size > m_capacity - m_used)
            return nullptr;
        if (!m_room)
            m_room = std::make_unique_for_overwrite<char[]>(m_capacity);
        char *at = m_room.get() + m_used;
        m_used += size;
        return at;
    }

    void clear() { m_used = 0; }

    void noteTextLeftOut() { m_textLeftOut = true; }
    bool textLeftOut() const { return m_textLeftOut; }

private:
    std::unique_ptr<char[]> m_room;
    size_t m_capacity;
    size_t m_used = 0;
    bool m_textLeftOut = false;
};

#if defined(__AVX512VBMI2__) && defined(__AVX512BW__)
/// Panels write the slashes of addresses as "\/". When every backslash in `text` begins such an escape, the text
/// without them goes to the scratch room and `out` views it: 64 bytes at a time, where the reader's general
/// unescaping stops at every escape.
bool unescapeSlashes(std::string_view text, Scratch &scratch, std::string_view &out)
{
    char *const begin = scratch.take(text.size());
    if (!begin)
        return false;
    const __m512i backslash = _mm512_set1_epi8('\\');
    const __m512i slash = _mm512_set1_epi8('/');
    char *end = begin;
    __mmask64 slashDue = 0;
    for (size_t at = 0; at < text.size(); at += 64) {
        const size_t left = text.size() - at;
        const __mmask64 valid = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(valid, text.data() + at);
        const __mmask64 escapes = _mm512_mask_cmpeq_epi8_mask(valid, bytes, backslash);
        const __mmask64 slashes = _mm512_mask_cmpeq_epi8_mask(valid, bytes, slash);
        // The byte after each backslash must be a slash; past the text there is none.
        if (((escapes << 1) | slashDue) & ~slashes)
            return false;
        slashDue = escapes >> 63;
        const __mmask64 kept = valid & ~escapes;
        const auto keptCount = unsigned(__builtin_popcountll(kept));
        const __mmask64 written = keptCount == 64 ? ~__mmask64(0) : (__mmask64(1) << keptCount) - 1;
        _mm512_mask_storeu_epi8(end, written, _mm512_maskz_compress_epi8(kept, bytes));
        end += keptCount;
    }
    if (slashDue)
        return false;
    out = std::string_view(begin, size_t(end - begin));
    return true;
}
#elif defined(__AVX2__)
/// As above, 32 bytes at a time and without a byte compress: each run between two escapes is copied with one
/// 32-byte store, which may run past what it keeps (the room has 32 bytes more than the text) and load past the
/// text (inside the padded reply).
bool unescapeSlashes(std::string_view text, Scratch &scratch, std::string_view &out)
{
    char *const begin = scratch.take(text.size() + 32);
    if (!begin)
        return false;
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i slash = _mm256_set1_epi8('/');
    char *end = begin;
    quint32 slashDue = 0;
    for (size_t at = 0; at < text.size(); at += 32) {
        const size_t left = text.size() - at;
        const quint32 valid = left >= 32 ? ~quint32(0) : (quint32(1) << left) - 1;
        const char *const chunk = text.data() + at;
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(chunk));
        const quint32 escapes = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash))) & valid;
        const quint32 slashes = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, slash))) & valid;
        if (((escapes << 1) | slashDue) & ~slashes)
            return false;
        slashDue = escapes >> 31;
        const char *run = chunk;
        for (quint32 rest = escapes; rest; rest &= rest - 1) {
            const char *const escape = chunk + __builtin_ctz(rest);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(end),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(run)));
            end += escape - run;
            run = escape + 1;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(end),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(run)));
        end += chunk + std::min<size_t>(left, 32) - run;
    }
    if (slashDue)
        return false;
    out = std::string_view(begin, size_t(end - begin));
    return true;
}
#else
/// The reader's unescaping does it on this kernel.
bool unescapeSlashes(std::string_view, Scratch &, std::string_view &)
{
    return false;
}
#endif

/// Which texts the kernel unescapes itself: addresses, whose escapes are nearly all slashes.
enum class Slashes { byReader, byKernel };

/// The text of a string value: straight from the reply when it holds no escapes, else unescaped by the kernel
/// (into `scratch`, for `Slashes::byKernel`) or by the reader. Either way the view lasts while the element is read.
/// A text that does not unescape is noted in `scratch`.
bool viewString(od::value &value, std::string_view &out, Scratch &scratch, Slashes slashes = Slashes::byReader)
{
    const std::string_view token = tokenOf(value);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (!std::memchr(inner.data(), '\\', inner.size())) {
            out = inner;
            return true;
        }
        if (slashes == Slashes::byKernel && unescapeSlashes(inner, scratch, out))
            return true;
    }
    const simdjson::error_code error = value.get_string().get(out);
    if (error == simdjson::STRING_ERROR)
        scratch.noteTextLeftOut();
    return !error;
}

od::json_type typeOf(od::value &value, bool &ok)
{
    od::json_type type = od::json_type::null;
    ok = !value.type().get(type);
    return type;
}

/// A text field: text, or missing (absent or null), or another kind. `out` changes only for a text.
TextKind viewTextAs(od::value &value, std::string_view &out, Scratch &scratch, Slashes slashes)
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::string:
        return ok && viewString(value, out, scratch, slashes) ? TextKind::text : TextKind::other;
    case od::json_type::null:
        return ok ? TextKind::missing : TextKind::other;
    default:
        return TextKind::other;
    }
}

TextKind viewText(od::value &value, std::string_view &out, Scratch &scratch)
{
    return viewTextAs(value, out, scratch, Slashes::byReader);
}

TextKind viewAddress(od::value &value, std::string_view &out, Scratch &scratch)
{
    return viewTextAs(value, out, scratch, Slashes::byKernel);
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
TextKind viewTextForm(od::value &value, std::string_view &out, Scratch &scratch)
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
        return viewString(value, out, scratch) ? TextKind::text : TextKind::other;
    out = tokenOf(value);
    return TextKind::text;
}

/// An integer, or a text of decimal digits.
std::optional<qint64> readInt(od::value &value)
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::number: {
        int64_t number = 0;
        if (ok && !value.get_int64().get(number))
            return qint64(number);
        return std::nullopt;
    }
    case od::json_type::string: {
        std::string_view text;
        if (ok && !value.get_string().get(text))
            return decimalInt(text);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

/// A number, or a text holding one.
std::optional<double> readReal(od::value &value)
{
    bool ok = false;
    switch (typeOf(value, ok)) {
    case od::json_type::number: {
        double number = 0;
        if (ok && !value.get_double().get(number))
            return number;
        return std::nullopt;
    }
    case od::json_type::string: {
        std::string_view text;
        if (ok && !value.get_string().get(text))
            return decimalReal(text);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

/// True when the value's text form is "1".
bool readFlag(od::value &value, Scratch &scratch)
{
    std::string_view text;
    return viewTextForm(value, text, scratch) == TextKind::text && text == "1";
}

using View = TextKind (*)(od::value &, std::string_view &, Scratch &);

/// An optional field read with `view`: set when it holds a text, kept as it is when missing (so that a later
/// null does not undo an earlier text); false for another kind, which makes the element skipped.
bool readOptional(od::value &value, std::optional<std::string_view> &out, View view, Scratch &scratch)
{
    std::string_view text;
    switch (view(value, text, scratch)) {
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

bool is(const od::raw_json_string &key, std::string_view name)
{
    return key.unsafe_is_equal(name);
}

/// Hands each field of the element to `read` (key, value), which answers false for a field of the wrong kind;
/// the element is kept when its id was read.
template <typename Read> Outcome readFields(od::object &object, qint64 &id, Read read)
{
    std::optional<qint64> readId;
    for (auto member : object) {
        if (member.error())
            return Outcome::broken;
        // The field is read where the iterator holds it: a copy of it costs more than reading its value.
        od::field &&field = std::move(member).value_unsafe();
        if (!read(field.key(), field.value(), readId))
            return Outcome::skip;
    }
    if (!readId)
        return Outcome::skip;
    id = *readId;
    return Outcome::keep;
}

Outcome readLive(od::object &object, LiveFields &fields, Scratch &scratch)
{
    const auto read = [&](const od::raw_json_string &key, od::value &value, std::optional<qint64> &id) {
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id")) {
                id = readInt(value);
            } else if (is(key, "stream_icon") && !readOptional(value, fields.logo, viewAddress, scratch)) {
                return false;
            }
            break;
        case 'n':
            if (is(key, "name") && viewText(value, fields.name, scratch) == TextKind::other)
                return false;
            break;
        case 'c':
            if (is(key, "category_id") && !readOptional(value, fields.category, viewTextForm, scratch))
                return false;
            break;
        case 'e':
            if (is(key, "epg_channel_id")) {
                std::string_view ignored;
                if (viewText(value, ignored, scratch) == TextKind::other)
                    return false;
            }
            break;
        case 't':
            if (is(key, "tv_archive"))
                fields.archive = readFlag(value, scratch);
            break;
        default:
            break;
        }
        return true;
    };
    return readFields(object, fields.id, read);
}

Outcome readVod(od::object &object, VodFields &fields, Scratch &scratch)
{
    const auto read = [&](const od::raw_json_string &key, od::value &value, std::optional<qint64> &id) {
        switch (*key.raw()) {
        case 's':
            if (is(key, "stream_id")) {
                id = readInt(value);
            } else if (is(key, "stream_icon") && !readOptional(value, fields.icon, viewAddress, scratch)) {
                return false;
            }
            break;
        case 'n':
            if (is(key, "name") && viewText(value, fields.name, scratch) == TextKind::other)
                return false;
            break;
        case 'c':
            if (is(key, "category_id")) {
                if (!readOptional(value, fields.category, viewTextForm, scratch))
                    return false;
            } else if (is(key, "container_extension") && !readOptional(value, fields.extension, viewText, scratch)) {
                return false;
            }
            break;
        case 'a':
            if (is(key, "added"))
                fields.added = readInt(value);
            break;
        case 'y':
            if (is(key, "year"))
                fields.year = readInt(value);
            break;
        case 't':
            if (is(key, "tmdb"))
                fields.tmdb = readInt(value);
            else if (is(key, "tmdb_id"))
                fields.tmdbAlt = readInt(value);
            break;
        case 'r':
            if (is(key, "rating"))
                fields.rating = readReal(value);
            break;
        case 'i':
            if (is(key, "is_adult"))
                fields.adult = readInt(value) == 1;
            break;
        default:
            break;
        }
        return true;
    };
    return readFields(object, fields.id, read);
}

Outcome readSeries(od::object &object, SeriesFields &fields, Scratch &scratch)
{
    const auto read = [&](const od::raw_json_string &key, od::value &value, std::optional<qint64> &id) {
        switch (*key.raw()) {
        case 's':
            if (is(key, "series_id"))
                id = readInt(value);
            break;
        case 'n':
            if (is(key, "name") && viewText(value, fields.name, scratch) == TextKind::other)
                return false;
            break;
        case 'c':
            if (is(key, "cover")) {
                if (!readOptional(value, fields.cover, viewAddress, scratch))
                    return false;
            } else if (is(key, "category_id") && !readOptional(value, fields.category, viewTextForm, scratch)) {
                return false;
            }
            break;
        case 'r':
            if (is(key, "rating"))
                fields.rating = readReal(value);
            break;
        case 'y':
            if (is(key, "year"))
                fields.year = readInt(value);
            break;
        case 'p':
            if (is(key, "plot") && !readOptional(value, fields.plot, viewText, scratch))
                return false;
            break;
        case 'l':
            if (is(key, "last_modified"))
                viewTextForm(value, fields.lastModified, scratch);
            break;
        default:
            break;
        }
        return true;
    };
    return readFields(object, fields.id, read);
}

/// A field's text read with `view`, none when it holds none; a later field of the same name replaces it.
std::optional<std::string_view> viewedOrNone(od::value &value, View view, Scratch &scratch)
{
    std::string_view text;
    return view(value, text, scratch) == TextKind::text ? std::optional<std::string_view>(text) : std::nullopt;
}

/// A category is kept whatever its fields hold; the caller judges them.
Outcome readCategory(od::object &object, CategoryFields &fields, Scratch &scratch)
{
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field))
            return Outcome::broken;
        const od::raw_json_string key = field.key();
        od::value &value = field.value();
        if (is(key, "category_id"))
            fields.id = viewedOrNone(value, viewTextForm, scratch);
        else if (is(key, "category_name"))
            fields.name = viewedOrNone(value, viewText, scratch);
        else if (is(key, "stream_count"))
            fields.count = readInt(value);
        else if (is(key, "is_adult"))
            fields.adult = readInt(value);
    }
    return Outcome::keep;
}

/// Reads every element of one piece and hands the whole ones to `sink`.
template <typename Fields>
ArrayRead readPiece(od::parser &parser, const Piece &piece, bool first,
                    Outcome (*read)(od::object &, Fields &, Scratch &), Scratch &scratch, Sink<Fields> &sink)
{
    od::document document;
    if (parser.iterate(piece.data, piece.size, piece.capacity).get(document))
        return ArrayRead::broken;
    od::array array;
    if (const simdjson::error_code error = document.get_array().get(array))
        return first && error == simdjson::INCORRECT_TYPE ? ArrayRead::notAnArray : ArrayRead::broken;
    if (first) {
        size_t count = 0;
        if (array.count_elements().get(count))
            return ArrayRead::broken;
        sink.expect(count);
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
        Fields fields;
        scratch.clear();
        switch (read(object, fields, scratch)) {
        case Outcome::keep:
            sink.take(fields);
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

template <typename Fields>
ArrayRead readPieces(Pieces &pieces, Outcome (*read)(od::object &, Fields &, Scratch &), Sink<Fields> &sink)
{
    od::parser parser;
    if (parser.allocate(pieces.largest()))
        return ArrayRead::broken;
    // No element is larger than the largest piece.
    Scratch scratch(pieces.largest());
    Piece piece;
    bool first = true;
    while (pieces.next(piece)) {
        if (const ArrayRead outcome = readPiece(parser, piece, first, read, scratch, sink); outcome != ArrayRead::ok)
            return outcome;
        first = false;
    }
    return scratch.textLeftOut() ? ArrayRead::textLeftOut : ArrayRead::ok;
}

ArrayRead readLiveList(Pieces &pieces, Sink<LiveFields> &sink)
{
    return readPieces(pieces, readLive, sink);
}

ArrayRead readVodList(Pieces &pieces, Sink<VodFields> &sink)
{
    return readPieces(pieces, readVod, sink);
}

ArrayRead readSeriesList(Pieces &pieces, Sink<SeriesFields> &sink)
{
    return readPieces(pieces, readSeries, sink);
}

ArrayRead readCategoryList(Pieces &pieces, Sink<CategoryFields> &sink)
{
    return readPieces(pieces, readCategory, sink);
}

} // namespace

const Kernel &kernel()
{
    static constexpr Kernel kKernel{SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION), readLiveList, readVodList,
                                    readSeriesList, readCategoryList};
    return kKernel;
}

} // namespace tolvek::list_kernel::TOLVEK_LIST_KERNEL
