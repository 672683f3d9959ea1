#include "features/shared/symbol_icon.h"

#include <QAbstractButton>
#include <QIcon>

namespace tolvek {

void setSymbol(QAbstractButton *button, const QString &themeName, QStyle::StandardPixmap fallback)
{
    if (button->property("symbol").toString() == themeName)
        return;
    button->setIcon(QIcon::fromTheme(themeName, button->style()->standardIcon(fallback, nullptr, button)));
    button->setProperty("symbol", themeName);
}

} // namespace tolvek
