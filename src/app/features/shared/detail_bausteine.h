#pragma once

#include "core/config/app_theme.h"
#include "features/shared/material_symbol.h"

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace tolvek {

class TextLabel;

// Pieces the film and series pages are built of.

/// An icon button of the title bar, 28 logical pixels, named `name`.
QToolButton *leistenKnopf(const QString &name, QWidget *parent);
/// A line of plain text in `stil`: provider texts never become markup.
TextLabel *textZeile(const QString &name, TextStyle stil, QWidget *parent);
/// A symbol followed by a text, as the row of facts under a title shows them; `text` receives the text's label.
QWidget *faktZeile(const QString &name, MaterialSymbol symbol, const QColor &farbe, TextLabel **text, QWidget *parent);

} // namespace tolvek
