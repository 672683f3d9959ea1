/*
 * Gives a button its icon and records the symbol's number on it; an invalid colour selects the
 * theme's text colour.
 */
#include "features/shared/symbol_icon.h"

#include "core/config/app_theme.h"

#include <QAbstractButton>

namespace tolvek {

void setSymbol(QAbstractButton *button, MaterialSymbol symbol, const QColor &color)
{
    button->setIcon(materialIcon(symbol, color.isValid() ? color : AppAccent::textColor()));
    button->setProperty("symbol", static_cast<int>(symbol));
}

} // namespace tolvek
