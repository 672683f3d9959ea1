#include "core/utils/capped_text.h"

namespace tolvek {

namespace {

// Unicode's stream-safe text has no longer run of combining marks; no script needs more on one letter.
constexpr int kMarksInARow = 30;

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
