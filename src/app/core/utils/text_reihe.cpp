/*
 * Packs many texts into one byte block plus a list of end offsets, choosing Latin-1 or UTF-16 for
 * each text as it is appended. A text starts where its predecessor ends, and a UTF-16 text starts
 * on the next even byte, so readers repeat the rounding that the writer did. Lookup, search and
 * hashing work on views into the block and give the same answer for either encoding.
 */
#include "core/utils/text_reihe.h"

#include <QHashFunctions>

#include <algorithm>
#include <vector>
#include <string_view>
#include <type_traits>

namespace tolvek {

namespace {

bool einByteJeZeichen(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

Suchwort::Suchwort(const QString &text) : m_text(text)
{
    if (einByteJeZeichen(text))
        m_latin1 = text.toLatin1();
}

TextReihe::TextReihe(const QStringList &texte)
{
    // An upper bound: a UTF-16 text takes two bytes per character and at most one padding byte
    // before it.
    qsizetype laenge = 0;
    for (const QString &text : texte)
        laenge += einByteJeZeichen(text) ? text.size() : 2 * text.size() + 1;
    reserve(texte.size(), laenge);
    for (const QString &text : texte)
        append(text);
    squeeze();
}

void TextReihe::reserve(qsizetype texte, qsizetype zeichen)
{
    m_zeichen.reserve(zeichen);
    m_enden.reserve(texte);
}

void TextReihe::squeeze()
{
    m_zeichen.squeeze();
    m_enden.squeeze();
}

void TextReihe::anhaengen(const char *bytes, qsizetype anzahl, bool utf16)
{
    // UTF-16 starts on an even byte.
    if (utf16 && m_zeichen.size() % 2)
        m_zeichen.append('\0');
    m_zeichen.append(bytes, anzahl);
    // The top bit marks the encoding, the rest is the end. After "abc" (end 3) a one-character
    // UTF-16 text gets a padding byte at 3, occupies bytes 4 and 5 and is entered as 6 with the
    // bit set.
    m_enden.append(quint64(m_zeichen.size()) | (utf16 ? kUtf16 : 0));
}

void TextReihe::append(QStringView text)
{
    if (!einByteJeZeichen(text)) {
        anhaengen(reinterpret_cast<const char *>(text.utf16()), 2 * text.size(), true);
        return;
    }
    // Latin-1 needs no padding, so a text here may start and end on an odd byte.
    for (const QChar c : text)
        m_zeichen.append(char(c.unicode()));
    m_enden.append(quint64(m_zeichen.size()));
}

void TextReihe::append(const TextReihe &andere, qsizetype i)
{
    const quint64 ende = andere.m_enden[i];
    const bool utf16 = ende & kUtf16;
    qsizetype ab = i == 0 ? 0 : qsizetype(andere.m_enden[i - 1] & ~kUtf16);
    // Skips the padding byte of the source block; `anhaengen` decides anew whether the target
    // needs one.
    ab += utf16 ? ab % 2 : 0;
    anhaengen(andere.m_zeichen.constData() + ab, qsizetype(ende & ~kUtf16) - ab, utf16);
}

TextReihe TextReihe::verbunden(const std::vector<TextReihe> &stuecke)
{
    // Reserved once: a block that grows is copied and its fresh pages touched again at each step.
    TextReihe alle;
    qsizetype texte = 0;
    qsizetype zeichen = 0;
    for (const TextReihe &stueck : stuecke) {
        texte += stueck.size();
        // One spare byte per piece is enough: moved to an odd offset, a piece gains at most one
        // padding byte, because after its first UTF-16 text both layouts stand on an even byte
        // again.
        zeichen += stueck.m_zeichen.size() + 1;
    }
    alle.reserve(texte, zeichen);
    for (const TextReihe &stueck : stuecke) {
        // In one copy, unless its UTF-16 texts would land on odd bytes: then text by text.
        const bool ungerade = alle.m_zeichen.size() % 2;
        if (ungerade &&
            std::any_of(stueck.m_enden.cbegin(), stueck.m_enden.cend(), [](quint64 e) { return e & kUtf16; })) {
            for (qsizetype i = 0; i < stueck.size(); ++i)
                alle.append(stueck, i);
            continue;
        }
        const quint64 ab = quint64(alle.m_zeichen.size());
        alle.m_zeichen.append(stueck.m_zeichen);
        // Shifting an end leaves the encoding bit alone, since block sizes stay far below it: an
        // end of 3 behind 4 bytes becomes 7.
        for (const quint64 ende : stueck.m_enden)
            alle.m_enden.append(ende + ab);
    }
    return alle;
}

QAnyStringView TextReihe::text(qsizetype i) const
{
    const quint64 ende = m_enden[i];
    const bool utf16 = ende & kUtf16;
    qsizetype ab = i == 0 ? 0 : qsizetype(m_enden[i - 1] & ~kUtf16);
    const qsizetype bis = qsizetype(ende & ~kUtf16);
    // The view points into the block, so it holds only until the block is changed or freed.
    if (!utf16)
        return QLatin1StringView(m_zeichen.constData() + ab, bis - ab);
    ab += ab % 2;
    return QStringView(reinterpret_cast<const char16_t *>(m_zeichen.constData() + ab), (bis - ab) / 2);
}

bool TextReihe::enthaelt(qsizetype i, const Suchwort &wort) const
{
    const quint64 ende = m_enden[i];
    const bool utf16 = ende & kUtf16;
    qsizetype ab = i == 0 ? 0 : qsizetype(m_enden[i - 1] & ~kUtf16);
    const qsizetype bis = qsizetype(ende & ~kUtf16);
    if (!utf16) {
        // A character beyond Latin-1 is in no Latin-1 text.
        if (!wort.m_latin1)
            return false;
        return std::string_view(m_zeichen.constData() + ab, std::size_t(bis - ab)).find(*wort.m_latin1) !=
               std::string_view::npos;
    }
    // A UTF-16 text can also contain a Latin-1 word, so the search here uses the word's UTF-16
    // form.
    ab += ab % 2;
    return QStringView(reinterpret_cast<const char16_t *>(m_zeichen.constData() + ab), (bis - ab) / 2)
        .contains(wort.m_text);
}

// Equal keys must hash alike, and equality ignores the encoding, so both encodings are hashed as
// UTF-16.
size_t qHash(TextSicht sicht, size_t seed)
{
    return sicht.text.visit([seed](auto text) -> size_t {
        using Art = decltype(text);
        if constexpr (std::is_same_v<Art, QStringView>) {
            return qHash(text, seed);
        } else if constexpr (std::is_same_v<Art, QLatin1StringView>) {
            // Widened in a buffer that each thread keeps, so that it hashes as the same QString.
            thread_local QString breit;
            // Emptied rather than replaced, so that the buffer's memory can serve the next key.
            breit.resize(0);
            breit.append(text);
            return qHash(QStringView(breit), seed);
        } else {
            // A `TextReihe` hands out only the two kinds above; this branch serves a UTF-8 view
            // put into the key by other means.
            return qHash(text.toString(), seed);
        }
    });
}

} // namespace tolvek
