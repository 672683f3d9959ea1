#pragma once

#include <QList>
#include <QRectF>
#include <optional>

class QWidget;

namespace tolvek {

/// Marks a widget as skipped by the arrow-key traversal: it can still be focused directly (a click or a
/// request), but no arrow key lands on it. A widget taking Tab focus drops to `Qt::ClickFocus` (and back to
/// `Qt::StrongFocus` when the mark is removed).
void setSkipTraversal(QWidget *widget, bool skip = true);
bool skipsTraversal(const QWidget *widget);

/// Marks a row's control that does what cannot be undone (a row's delete button, the Cancel that throws a
/// dialog's entry away): the arrow keys reach it only sideways from its own row, never up or down from another
/// row, where they land on that row's main control. Clicks and Tab still reach it.
void setOnlyFromItsRow(QWidget *widget, bool only = true);
bool onlyFromItsRow(const QWidget *widget);

/// A widget the arrow keys may land on: it can take the focus, takes part in Tab order, is not marked as
/// skipped, and is not a plain `QScrollArea` (a container, never a focus target itself) nor a widget that
/// hands its focus to a proxy.
bool isTraversable(const QWidget *widget);

/// The traversable descendants of `scope`, in child order.
QList<QWidget *> traversableDescendants(const QWidget *scope);

/// The nearest `TvFocusScope` or dialog around `widget`, else its window; null for null.
QWidget *nearestFocusScope(QWidget *widget);

/// The dialog that holds the keys of `window`: of the dialogs lying in it as layers, the shown one on top; null
/// when none shows.
QWidget *topDialogLayer(const QWidget *window);
/// A dialog layer lies over `widget`: the keys are not for it while that shows.
bool coveredByDialogLayer(const QWidget *widget);

enum class FocusDirection { up, down, left, right };

/// Leaves out of `candidates` what a move in `dir` must not land on: up and down skip the controls reached only
/// from their own row.
void dropUnreachable(QList<QWidget *> &candidates, FocusDirection dir);

/// Candidates closer than this to an edge still count as lying beyond it (and controls this close to the edge
/// of the first or last row as belonging to it), so that neighbours overlapping by a rounding pixel or a thin
/// border are found.
inline constexpr qreal kEdgeSlack = 2;

/// The direction of an arrow key (a `Qt::Key`), or nothing for any other key.
std::optional<FocusDirection> directionOfKey(int key);

/// Picks the candidate an arrow key moves to from the rectangle `from`, or nothing:
/// - up and down: candidates wholly above (bottom at most from.top + 2) or below (top at least
///   from.bottom - 2); the one whose centre is vertically nearest wins, and among equal centre heights the
///   one horizontally nearest (distance rounded to whole pixels);
/// - left and right: only candidates of the same row (overlapping vertically) that lie on that side (right edge
///   at most from.left + 2, or left edge at least from.right - 2); the nearest edge wins.
/// Ties keep the candidates' order.
std::optional<qsizetype> pickInDirection(const QRectF &from, const QList<QRectF> &candidates, FocusDirection dir);

/// The widget's rectangle in its window's coordinates.
QRectF windowRect(const QWidget *widget);

/// The arrow-key move of the focus inside `scope` (null: the nearest focus scope of the focused widget), by
/// the rules of `pickInDirection`; scrolls the new focus into view inside scroll areas. False when nothing
/// has the focus, the focus is outside the scope, or there is no candidate in that direction.
bool moveFocusDirectional(QWidget *scope, FocusDirection dir);

} // namespace tolvek
