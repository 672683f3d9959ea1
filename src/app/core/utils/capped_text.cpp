#include "core/utils/capped_text.h"

#include <algorithm>
#include <cstring>

namespace tolvek {

namespace {

// Unicode's stream-safe text has no longer run of combining marks; no script needs more on one letter.
constexpr int kMarksInARow = 30;

// The embeddings, overrides and isolates, which turn the text they enclose.
bool turnsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool breaksLine(char16_t c)
{
    return c < 0x20 || c == 0x2028 || c == 0x2029;
}

bool changesName(char16_t c)
{
    return breaksLine(c) || turnsDirection(c);
}

struct CodePoint
{
    char32_t code;
    qsizetype units;
};

// The character that begins at unit `i` of `text`; a surrogate without its partner stands for itself.
CodePoint codePointAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return {QChar::surrogateToUcs4(c, text[i + 1].unicode()), 2};
    return {c, 1};
}

// Whether more than `kMarksInARow` marks follow each other in `text`.
bool hasLongMarkRun(QStringView text)
{
    int run = 0;
    for (qsizetype i = 0; i < text.size();) {
        const CodePoint c = codePointAt(text, i);
        run = QChar::isMark(c.code) ? run + 1 : 0;
        if (run > kMarksInARow)
            return true;
        i += c.units;
    }
    return false;
}

} // namespace

QString gekappt(const QString &text, qsizetype hoechstens)
{
    if (text.size() <= hoechstens)
        return text;
    qsizetype ende = hoechstens;
    if (text.at(ende - 1).isHighSurrogate())
        --ende;
    return QStringView(text).left(ende).trimmed().toString() + QChar(0x2026);
}

bool isKeptName(std::string_view utf8)
{
    if (qsizetype(utf8.size()) > kNamenHoechstens)
        return false;
    // Eight bytes at a time (the last eight overlapping, a short name padded with blanks): most names hold neither
    // a control (a byte below 0x20) nor the lead byte E2 of the separators and direction marks.
    constexpr quint64 kOnes = 0x0101010101010101;
    constexpr quint64 kHighs = 0x8080808080808080;
    const auto clean = [](quint64 word) {
        const quint64 e2 = word ^ (kOnes * 0xE2);
        return ((word - kOnes * 0x20) & ~word & kHighs) == 0 && ((e2 - kOnes) & ~e2 & kHighs) == 0;
    };
    const size_t size = utf8.size();
    quint64 word = kOnes * ' ';
    if (size < sizeof word) {
        if (size > 0)
            std::memcpy(&word, utf8.data(), size);
        if (clean(word))
            return true;
    } else {
        bool allClean = true;
        for (size_t i = 0; allClean && i < size; i += sizeof word) {
            std::memcpy(&word, utf8.data() + std::min(i, size - sizeof word), sizeof word);
            allClean = clean(word);
        }
        if (allClean)
            return true;
    }
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20)
            return false;
        // U+2028–U+202E are E2 80 A8–AE, U+2066–U+2069 are E2 81 A6–A9.
        if (c == 0xE2 && i + 2 < size) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            const auto third = static_cast<unsigned char>(utf8[i + 2]);
            if ((second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
                (second == 0x81 && third >= 0xA6 && third <= 0xA9))
                return false;
        }
    }
    return true;
}

bool isKeptName(QStringView name)
{
    return name.size() <= kNamenHoechstens &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return changesName(c.unicode()); });
}

QString cappedName(const QString &name)
{
    const auto first = std::find_if(name.begin(), name.end(), [](QChar c) { return changesName(c.unicode()); });
    if (first == name.end())
        return gekappt(name, kNamenHoechstens);
    QString kept;
    kept.reserve(name.size());
    kept.append(QStringView(name.begin(), first));
    bool inRun = false;
    for (auto it = first; it != name.end(); ++it) {
        const char16_t c = it->unicode();
        if (turnsDirection(c))
            continue;
        if (breaksLine(c)) {
            if (!inRun)
                kept.append(QLatin1Char(' '));
            inRun = true;
            continue;
        }
        kept.append(*it);
        inRun = false;
    }
    return gekappt(kept.trimmed(), kNamenHoechstens);
}

QString cappedDescription(const QString &text)
{
    if (!hasLongMarkRun(QStringView(text).left(kBeschreibungHoechstens + 1)))
        return gekappt(text, kBeschreibungHoechstens);
    QString kept;
    kept.reserve(kBeschreibungHoechstens + 2);
    int run = 0;
    for (qsizetype i = 0; i < text.size() && kept.size() <= kBeschreibungHoechstens;) {
        const CodePoint c = codePointAt(text, i);
        run = QChar::isMark(c.code) ? run + 1 : 0;
        if (run <= kMarksInARow)
            kept.append(QStringView(text).mid(i, c.units));
        i += c.units;
    }
    return gekappt(kept, kBeschreibungHoechstens);
}

std::optional<QString> cappedDescription(const std::optional<QString> &text)
{
    return text ? std::optional<QString>(cappedDescription(*text)) : std::nullopt;
}

bool isKeptDescription(std::string_view utf8)
{
    if (qsizetype(utf8.size()) > kBeschreibungHoechstens)
        return false;
    int run = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Marks begin at U+0300, whose UTF-8 begins with CC: a smaller byte begins or continues no mark.
        const size_t length = lead < 0xCC ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length > 1 && i + length <= utf8.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        run = whole && code <= 0x10FFFF && QChar::isMark(code) ? run + 1 : 0;
        if (run > kMarksInARow)
            return false;
        i += whole ? length : 1;
    }
    return true;
}

} // namespace tolvek
