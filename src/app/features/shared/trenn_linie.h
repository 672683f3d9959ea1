#pragma once

#include <Qt>

class QWidget;

namespace tolvek {

/// The divider's surface, the text colour at 12 %, without a thickness: for a caller that places and turns it
/// itself.
QWidget *trennFlaeche(QWidget *parent = nullptr);

/// A one-pixel divider: a vertical one between columns, a horizontal one between rows.
QWidget *trennLinie(Qt::Orientation richtung, QWidget *parent = nullptr);

} // namespace tolvek
