#include "core/metadata/title_normalization.h"

#include <algorithm>

namespace tolvek {

namespace {

// Lower case, umlauts and ß spelt out, every other character that is not kept turned into a space, runs of
// spaces collapsed and both ends trimmed. `anyScript` keeps letters, their marks and digits of every script;
// otherwise only a-z and 0-9 are kept, besides the characters of `kept`.
QString normalize(QStringView text, bool anyScript, QStringView kept = {})
{
    // Plain ASCII, the usual case, is lowered in the loop as it is read, without a copy; other text is lowered as
    // a whole first, as its case mapping may change its length.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString lowered = ascii ? QString() : text.toString().toLower();
    const QStringView lower = ascii ? text : QStringView(lowered);
    QString out;
    out.reserve(lower.size() + 8);
    // A space is only written once the next kept character follows, which collapses runs and trims both ends
    // in one pass.
    bool spacePending = false;
    auto startWord = [&] {
        if (spacePending && !out.isEmpty())
            out.append(u' ');
        spacePending = false;
    };
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char16_t u = lower[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u += u'a' - u'A';
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || kept.contains(QChar(u))) {
            startWord();
            out.append(QChar(u));
        } else if (u == u'\u00E4' || u == u'\u00F6' || u == u'\u00FC' || u == u'\u00DF') {
            startWord();
            out.append(u == u'\u00E4'   ? QLatin1String("ae")
                       : u == u'\u00F6' ? QLatin1String("oe")
                       : u == u'\u00FC' ? QLatin1String("ue")
                                        : QLatin1String("ss"));
        } else if (anyScript && u >= 0x80) {
            const bool pair = QChar::isHighSurrogate(u) && i + 1 < lower.size() && lower[i + 1].isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(u, lower[i + 1].unicode()) : u;
            if (QChar::isLetter(code) || QChar::isMark(code) || QChar::isDigit(code)) {
                startWord();
                out.append(lower.sliced(i, pair ? 2 : 1));
            } else {
                spacePending = true;
            }
            i += pair ? 1 : 0;
        } else {
            spacePending = true;
        }
    }
    return out;
}

} // namespace

QString normalizeTitle(QStringView text)
{
    return normalize(text, false);
}

QString normalizeName(QStringView text, QStringView kept)
{
    return normalize(text, true, kept);
}

} // namespace tolvek
