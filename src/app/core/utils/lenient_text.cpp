#include "core/utils/lenient_text.h"

#include <QList>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace tolvek {

namespace {

using uchar = unsigned char;

constexpr char kReplacement[] = "\xEF\xBF\xBD";

/// The sequence that begins at `at`: its length and whether it is well-formed UTF-8 (Unicode's table of well-formed
/// byte sequences). An ill-formed one is its maximal subpart: the lead byte and the continuation bytes that still
/// fitted, at least one byte.
struct Sequence
{
    size_t length;
    bool wellFormed;
};

Sequence sequenceAt(const uchar *at, size_t left)
{
    const uchar lead = at[0];
    if (lead < 0x80)
        return {1, true};
    size_t needed = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong forms
        high = lead == 0xED ? 0x9F : high; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        low = lead == 0xF0 ? 0x90 : low;   // no overlong forms
        high = lead == 0xF4 ? 0x8F : high; // nothing beyond U+10FFFF
    } else {
        return {1, false};
    }
    size_t length = 1;
    for (; needed > 0; --needed, ++length) {
        if (length == left || at[length] < low || at[length] > high)
            return {length, false};
        low = 0x80;
        high = 0xBF;
    }
    return {length, true};
}

bool plainlyLatin1(const uchar *text, size_t size)
{
    for (size_t at = 0; at < size; ++at) {
        const uchar byte = text[at];
        if (byte < 0x80)
            continue;
        if (byte <= 0x9F || sequenceAt(text + at, size - at).wellFormed)
            return false;
    }
    return true;
}

/// Appends `text`, which is not valid UTF-8, by the rule of the header.
void appendMended(QByteArray &out, const uchar *text, size_t size)
{
    if (plainlyLatin1(text, size)) {
        for (size_t at = 0; at < size; ++at) {
            const uchar byte = text[at];
            if (byte < 0x80) {
                out.append(char(byte));
            } else {
                out.append(char(0xC0 | (byte >> 6)));
                out.append(char(0x80 | (byte & 0x3F)));
            }
        }
        return;
    }
    for (size_t at = 0; at < size;) {
        const Sequence sequence = sequenceAt(text + at, size - at);
        if (sequence.wellFormed)
            out.append(reinterpret_cast<const char *>(text + at), qsizetype(sequence.length));
        else
            out.append(kReplacement, 3);
        at += sequence.length;
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// The code unit of the escape "\uXXXX" at `at`; none when there is no such escape.
std::optional<int> escapedUnit(QByteArrayView json, qsizetype at)
{
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u')
        return std::nullopt;
    int unit = 0;
    for (qsizetype k = at + 2; k < at + 6; ++k) {
        const int digit = hexDigit(json[k]);
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// One string of a JSON text: its content between the quotes, as written.
struct JsonString
{
    qsizetype begin = 0;
    qsizetype end = 0;
    /// Where escaped lone surrogates begin.
    QList<qsizetype> loneSurrogates;
};

/// Whether the escape at `at` (a backslash) begins a lone surrogate; `length` is what the escape spans (both halves of
/// a pair, two bytes for an escape that is no "\uXXXX").
bool isLoneSurrogate(QByteArrayView json, qsizetype at, qsizetype &length)
{
    const std::optional<int> unit = escapedUnit(json, at);
    length = unit ? 6 : 2;
    if (!unit)
        return false;
    if (isHighSurrogate(*unit)) {
        const std::optional<int> next = escapedUnit(json, at + 6);
        if (next && isLowSurrogate(*next)) {
            length = 12;
            return false;
        }
        return true;
    }
    return isLowSurrogate(*unit);
}

/// The string whose content begins at `begin`; a string that is not closed runs to the end of the text.
JsonString stringAt(QByteArrayView json, qsizetype begin)
{
    JsonString string{begin, begin, {}};
    qsizetype at = begin;
    while (at < json.size() && json[at] != '"') {
        if (json[at] != '\\') {
            ++at;
            continue;
        }
        qsizetype length = 0;
        if (isLoneSurrogate(json, at, length))
            string.loneSurrogates.append(at);
        at += length;
    }
    string.end = std::min(at, json.size());
    return string;
}

/// Where the content of the string that holds `at` begins: after the last quote before it that no backslash escapes.
qsizetype stringBeginBefore(QByteArrayView json, qsizetype at)
{
    for (qsizetype quote = at - 1; quote >= 0; --quote) {
        if (json[quote] != '"')
            continue;
        qsizetype backslashes = 0;
        while (quote - backslashes > 0 && json[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
    }
    return 0;
}

/// The next backslash at or after `at`, or byte beyond ASCII with `beyondAscii`; the text's size when there is none.
/// Eight bytes at a time: in a reply nearly all are neither.
qsizetype nextNotable(QByteArrayView json, qsizetype at, bool beyondAscii)
{
    const char *const data = json.data();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr quint64 kOnes = 0x0101010101010101ull;
        constexpr quint64 kHighBits = 0x8080808080808080ull;
        const quint64 highBits = beyondAscii ? kHighBits : 0;
        for (; at + 8 <= json.size(); at += 8) {
            quint64 word = 0;
            std::memcpy(&word, data + at, 8);
            // A byte of zero where the word had a backslash; the lowest flagged byte is always a true one.
            const quint64 apart = word ^ (kOnes * quint64('\\'));
            const quint64 notable = ((apart - kOnes) & ~apart & kHighBits) | (word & highBits);
            if (notable)
                return at + std::countr_zero(notable) / 8;
        }
    }
    for (; at < json.size(); ++at) {
        if (data[at] == '\\' || (beyondAscii && uchar(data[at]) >= 0x80))
            return at;
    }
    return json.size();
}

} // namespace

bool isUtf8(QByteArrayView bytes)
{
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

QByteArray lenientUtf8(QByteArrayView bytes)
{
    if (isUtf8(bytes))
        return bytes.toByteArray();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2);
    appendMended(out, reinterpret_cast<const uchar *>(bytes.data()), size_t(bytes.size()));
    return out;
}

QString lenientText(QByteArrayView bytes)
{
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromUtf8(lenientUtf8(bytes));
}

std::optional<QByteArray> mendedJson(QByteArrayView json)
{
    // Only what lies beyond ASCII (when the text is not UTF-8) and the escapes can need mending: the text is passed
    // over to the next of them, and a string is mended whole when one is found wanting. Outside its strings a JSON
    // text is ASCII, and inside them only the quote and the backslash give it structure: both ASCII, which no byte
    // of a multi-byte sequence is, valid or not. So the string around a fault is found in the bytes as they came.
    const bool utf8 = isUtf8(json);
    const auto *const bytes = reinterpret_cast<const uchar *>(json.data());
    QByteArray out;
    bool changed = false;
    qsizetype copied = 0;
    for (qsizetype at = nextNotable(json, 0, !utf8); at < json.size(); at = nextNotable(json, at, !utf8)) {
        if (bytes[at] != '\\') {
            const Sequence sequence = sequenceAt(bytes + at, size_t(json.size() - at));
            if (sequence.wellFormed) {
                at += qsizetype(sequence.length);
                continue;
            }
        } else if (qsizetype length = 0; !isLoneSurrogate(json, at, length)) {
            at += length;
            continue;
        }
        const JsonString string = stringAt(json, std::max(copied, stringBeginBefore(json, at)));
        if (!changed)
            out.reserve(json.size() + json.size() / 16 + 16);
        changed = true;
        out.append(json.sliced(copied, string.begin - copied));
        QByteArray content = json.sliced(string.begin, string.end - string.begin).toByteArray();
        // The same length: the string's other parts stay where they were.
        for (const qsizetype lone : string.loneSurrogates)
            std::memcpy(content.data() + (lone - string.begin), "\\ufffd", 6);
        if (isUtf8(content))
            out.append(content);
        else
            appendMended(out, reinterpret_cast<const uchar *>(content.constData()), size_t(content.size()));
        copied = string.end;
        at = std::max(at, string.end) + 1;
    }
    if (!changed)
        return std::nullopt;
    out.append(json.sliced(copied));
    return out;
}

template <typename Json> Json parsedLeniently(QByteArrayView json)
{
    Json value = Json::parse(json.begin(), json.end(), nullptr, false);
    if (value.is_discarded()) {
        if (const std::optional<QByteArray> mended = mendedJson(json))
            value = Json::parse(mended->cbegin(), mended->cend(), nullptr, false);
    }
    return value;
}

template nlohmann::json parsedLeniently<nlohmann::json>(QByteArrayView json);
template nlohmann::ordered_json parsedLeniently<nlohmann::ordered_json>(QByteArrayView json);

} // namespace tolvek
