#pragma once

class QWidget;

namespace tolvek {

/// The height of the inline video area of the film and series detail pages: 405, but at least 42 % and at most
/// 58 % of the page's height.
double videoFlaechenHoehe(double seitenHoehe);
/// The same for the page of `context` (its inner height inside the picture border).
double videoFlaechenHoehe(const QWidget *context);

} // namespace tolvek
