#pragma once

#include <QSizeF>

class QWidget;

namespace tolvek {

/// The size a page lays itself out for: inside the picture border the inner area of the nearest frame, else the
/// size of the widget's window. Empty without a widget.
QSizeF mediaSize(const QWidget *context);

} // namespace tolvek
