#pragma once

#include "core/config/app_theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tolvek {

/// A label of plain text in a size of the kit's type scale, wrapped, named `name`; in `color` when one is given.
QLabel *textLabel(const QString &text, const QString &name, TextStyle style, QWidget *parent,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = {});

} // namespace tolvek
