#pragma once

#include <QString>

class QFont;

namespace tolvek {

/// At most `zeilen` lines of `text` wrapped at `breite`; a longer text ends its last line with an ellipsis.
QString hoechstensZeilen(const QString &text, const QFont &schrift, int breite, int zeilen);

} // namespace tolvek
