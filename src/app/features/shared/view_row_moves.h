#pragma once

#include "features/shared/focus_traversal.h"

#include <QModelIndex>

class QAbstractItemView;

namespace tolvek {

/// The row of `view` that an arrow key moves to from `current`, by the rules of `pickInDirection` applied to
/// the rows' rectangles (rows of one level, in the current column); an invalid index when there is none.
/// Rows are assumed to be laid out in reading order (lists, grids, tables), so only the neighbours up to the
/// next row are read: a step costs the same on 100 rows as on 100,000.
QModelIndex rowInDirection(const QAbstractItemView *view, const QModelIndex &current, FocusDirection dir);

/// The row of the first (`first` true) or last visual row of `view` whose centre lies nearest to the
/// horizontal position `x` (viewport coordinates); invalid when the view has no rows. `sample` names the level
/// and column (the current index); when it is invalid the view's top level and first column are read.
QModelIndex edgeRow(const QAbstractItemView *view, const QModelIndex &sample, bool first, qreal x);

} // namespace tolvek
