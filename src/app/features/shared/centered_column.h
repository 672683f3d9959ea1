#pragma once

class QLayout;
class QWidget;

namespace tolvek {

/// A layout that keeps `column` in the middle of the space it is given, as wide as the column's maximum width
/// allows (all of the space when that is narrower) and as tall as its contents ask.
QLayout *centeredColumn(QWidget *column);

} // namespace tolvek
