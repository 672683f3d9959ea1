#pragma once

#include <Qt>

class QWidget;

namespace tolvek {

/// A one-pixel divider in the text colour at 12 %: a vertical one between columns, a horizontal one between rows.
QWidget *trennLinie(Qt::Orientation richtung, QWidget *parent = nullptr);

} // namespace tolvek
