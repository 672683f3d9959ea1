#pragma once

#include "core/config/app_theme.h"

#include <QColor>
#include <QFont>

namespace tolvek {

// The colours and type both start pages are drawn with.

/// The active profile's accent.
AppAccent startAkzent();
/// `farbe` with the opacity `alpha`.
QColor startMitAlpha(QColor farbe, qreal alpha);
/// `basis` at `pixel` pixels in `gewicht`.
QFont startSchrift(const QFont &basis, int pixel, QFont::Weight gewicht = QFont::Normal);

} // namespace tolvek
