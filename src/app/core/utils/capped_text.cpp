#include "core/utils/capped_text.h"

namespace tolvek {

QString gekappt(const QString &text, qsizetype hoechstens)
{
    if (text.size() <= hoechstens)
        return text;
    qsizetype ende = hoechstens;
    if (text.at(ende - 1).isHighSurrogate())
        --ende;
    return QStringView(text).left(ende).trimmed().toString() + QChar(0x2026);
}

} // namespace tolvek
