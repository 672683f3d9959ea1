#include "core/metadata/title_normalization.h"

namespace tolvek {

QString normalizeTitle(QStringView text)
{
    const QString lower = text.toString().toLower();
    QString out;
    out.reserve(lower.size() + 8);
    // Everything outside a-z and 0-9 becomes a space; a space is only written once the next kept
    // character follows, which collapses runs and trims both ends in one pass.
    bool spacePending = false;
    auto append = [&](QLatin1String kept) {
        if (spacePending && !out.isEmpty())
            out.append(u' ');
        spacePending = false;
        out.append(kept);
    };
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            const char ascii = char(u);
            append(QLatin1String(&ascii, 1));
        } else if (u == u'\u00E4') {
            append(QLatin1String("ae"));
        } else if (u == u'\u00F6') {
            append(QLatin1String("oe"));
        } else if (u == u'\u00FC') {
            append(QLatin1String("ue"));
        } else if (u == u'\u00DF') {
            append(QLatin1String("ss"));
        } else {
            spacePending = true;
        }
    }
    return out;
}

} // namespace tolvek
