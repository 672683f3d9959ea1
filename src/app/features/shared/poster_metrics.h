#pragma once

class QWidget;

namespace tolvek {

/// Width divided by height of a poster tile: slimmer in TV mode, where the grids show more rows.
double posterAspect(bool tvMode);
/// The same for the installation's mode (`AppSettings::tvMode`).
double posterAspect();

/// The largest width of a poster tile in the film and series grids: 180 with a pointer; in TV mode the width of a
/// poster of the given aspect whose height is 42 % of the page's height, within 110..200.
double posterExtent(double seitenHoehe, bool tvMode, double aspect);
/// The same for the page of `context` (its inner height inside the picture border) and the installation's mode.
double posterExtent(const QWidget *context, double aspect);

} // namespace tolvek
