#pragma once

#include "features/shared/material_symbol.h"

#include <QColor>

class QAbstractButton;

namespace tolvek {

/// Gives the button `symbol` of the bundled icon font in `color` (none: the theme's text colour), dimmed while the
/// button is disabled. The button's "symbol" property holds the symbol's code point, for tests.
void setSymbol(QAbstractButton *button, MaterialSymbol symbol, const QColor &color = {});

} // namespace tolvek
