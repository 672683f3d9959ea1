#pragma once

#include <QStyle>

class QAbstractButton;

namespace tolvek {

/// Gives the button the symbol `themeName` of the desktop's icon theme, or the style's `fallback` where the
/// theme has none. The button's "symbol" property names the symbol shown, for style sheets and tests.
void setSymbol(QAbstractButton *button, const QString &themeName, QStyle::StandardPixmap fallback);

} // namespace tolvek
