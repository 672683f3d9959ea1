#pragma once

#include <QAbstractItemView>
#include <QEasingCurve>

class QScrollBar;

class QWidget;

namespace tolvek {

/// Moves `bar` to `value` (clamped to its range), stopping a glide still on its way so that the newest target wins.
/// With `durationMs` it glides there along `easing`, else it jumps.
void moveScrollBar(QScrollBar *bar, int value, int durationMs = 0, QEasingCurve easing = QEasingCurve::InOutQuad);

/// Scrolls every `QScrollArea` around `widget` so that it lies at `alignment` of each viewport: 0 puts its
/// leading edge at the viewport's leading edge, 1 its trailing edge at the trailing edge, 0.5 centres it;
/// values between place it proportionally. Offsets are clamped to the scroll range. With `durationMs` the
/// scroll bars glide there, else they jump.
void scrollIntoView(QWidget *widget, double alignment, int durationMs = 0);

/// Scrolls `view` so that the row `index` sits where `hint` asks, then the scroll areas around the view as
/// `scrollIntoView` does for that row with the alignment of the hint (EnsureVisible counts as centred).
void scrollRowIntoView(QAbstractItemView *view, const QModelIndex &index, QAbstractItemView::ScrollHint hint,
                       int durationMs = 0);

} // namespace tolvek
