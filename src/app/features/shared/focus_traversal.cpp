/*
 * Decides where an arrow key takes the focus, by comparing rectangles in window coordinates.
 * `moveFocusDirectional` runs the whole path: it settles the scope, collects the traversable
 * widgets in it, drops those the direction must not reach, and lets `pickInDirection` choose among
 * their rectangles. The marks that exclude widgets are dynamic properties on the widgets
 * themselves, so no list has to be kept in step with them. `FocusWrap` puts the same steps
 * together for its own group.
 */
#include "features/shared/focus_traversal.h"

#include "features/shared/focus_node.h"
#include "features/shared/tv_focus_scope.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QVariant>
#include <cmath>

namespace tolvek {

namespace {

const char *const kSkipTraversal = "tvSkipTraversal";
const char *const kOnlyFromItsRow = "tvOnlyFromItsRow";

double horizontalDistance(const QRectF &a, const QRectF &b)
{
    return std::round(std::abs(a.center().x() - b.center().x()));
}

std::optional<qsizetype> pickVertical(const QRectF &from, const QList<QRectF> &candidates, bool down)
{
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QRectF &c = candidates[i];
        // With `from` starting at 100, a candidate ending at 102 still counts as above. Around a
        // very thin `from` both tests could hold; above then wins, so no candidate lies on both
        // sides.
        const bool above = c.bottom() <= from.top() + kEdgeSlack;
        const bool below = !above && c.top() >= from.bottom() - kEdgeSlack;
        if (down ? !below : !above)
            continue;
        if (!best) {
            best = i;
            continue;
        }
        const QRectF &b = candidates[*best];
        const double cy = c.center().y(), by = b.center().y();
        // Height decides before sideways distance: going down from a centre at x 100, a control
        // centred at (300, 70) beats one at (100, 90). The comparisons are strict, so of full
        // equals the first stays.
        if (cy != by) {
            if (down ? cy < by : cy > by)
                best = i;
        } else if (horizontalDistance(c, from) < horizontalDistance(b, from)) {
            best = i;
        }
    }
    return best;
}

std::optional<qsizetype> pickInRow(const QRectF &from, const QList<QRectF> &candidates, bool right)
{
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QRectF &c = candidates[i];
        // Rectangles that merely touch vertically do not share a row; here there is no slack.
        if (c.top() >= from.bottom() || c.bottom() <= from.top())
            continue;
        if (right ? c.left() < from.right() - kEdgeSlack : c.right() > from.left() + kEdgeSlack)
            continue;
        // The edge facing `from` is compared, not the centre: going right from an edge at 100, a
        // left edge at 110 beats one at 200, however wide the two are.
        if (!best || (right ? c.left() < candidates[*best].left() : c.right() > candidates[*best].right()))
            best = i;
    }
    return best;
}

} // namespace

void setSkipTraversal(QWidget *widget, bool skip)
{
    widget->setProperty(kSkipTraversal, skip);
    // The old policy is not stored: a widget with `Qt::NoFocus` keeps it either way, while
    // removing the mark gives any widget with `Qt::ClickFocus` the strong policy.
    const Qt::FocusPolicy policy = widget->focusPolicy();
    if (skip && (policy & Qt::TabFocus))
        widget->setFocusPolicy(Qt::ClickFocus);
    else if (!skip && policy == Qt::ClickFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

bool skipsTraversal(const QWidget *widget)
{
    return widget->property(kSkipTraversal).toBool();
}

void setOnlyFromItsRow(QWidget *widget, bool only)
{
    widget->setProperty(kOnlyFromItsRow, only);
}

bool onlyFromItsRow(const QWidget *widget)
{
    return widget->property(kOnlyFromItsRow).toBool();
}

// `canTakeFocus` comes first because it also turns away null. Item views are scroll areas too, but
// not a `QScrollArea`, so they stay valid targets.
bool isTraversable(const QWidget *widget)
{
    return canTakeFocus(widget) && (widget->focusPolicy() & Qt::TabFocus) && !skipsTraversal(widget) &&
           !qobject_cast<const QScrollArea *>(widget) && !widget->focusProxy();
}

QList<QWidget *> traversableDescendants(const QWidget *scope)
{
    QList<QWidget *> out;
    for (QWidget *w : scope->findChildren<QWidget *>())
        if (isTraversable(w))
            out.append(w);
    return out;
}

void dropUnreachable(QList<QWidget *> &candidates, FocusDirection dir)
{
    // Sideways moves keep every candidate, since `pickInRow` already limits them to the row of the
    // focused control.
    if (dir == FocusDirection::up || dir == FocusDirection::down)
        candidates.removeIf([](const QWidget *w) { return onlyFromItsRow(w); });
}

// The search starts at the parent, so a widget that is itself a scope gets the one around it.
QWidget *nearestFocusScope(QWidget *widget)
{
    // A dialog is a layer inside its window: the controls beneath it are out of reach.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<TvFocusScope *>(w) || qobject_cast<QDialog *>(w))
            return w;
    return widget ? widget->window() : nullptr;
}

QWidget *topDialogLayer(const QWidget *window)
{
    // The children's order is their stacking order: the last one lies on top.
    const QObjectList &kinder = window->children();
    for (auto it = kinder.crbegin(); it != kinder.crend(); ++it)
        if (auto *dialog = qobject_cast<QDialog *>(*it); dialog && !dialog->isWindow() && dialog->isVisible())
            return dialog;
    return nullptr;
}

bool coveredByDialogLayer(const QWidget *widget)
{
    const QWidget *oben = topDialogLayer(widget->window());
    // The top dialog covers neither itself nor its content, but it does cover the dialogs beneath
    // it.
    return oben && oben != widget && !oben->isAncestorOf(widget);
}

std::optional<FocusDirection> directionOfKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return FocusDirection::up;
    case Qt::Key_Down:
        return FocusDirection::down;
    case Qt::Key_Left:
        return FocusDirection::left;
    case Qt::Key_Right:
        return FocusDirection::right;
    default:
        return std::nullopt;
    }
}

std::optional<qsizetype> pickInDirection(const QRectF &from, const QList<QRectF> &candidates, FocusDirection dir)
{
    switch (dir) {
    case FocusDirection::up:
        return pickVertical(from, candidates, false);
    case FocusDirection::down:
        return pickVertical(from, candidates, true);
    case FocusDirection::left:
        return pickInRow(from, candidates, false);
    case FocusDirection::right:
        return pickInRow(from, candidates, true);
    }
    return std::nullopt;
}

QRectF windowRect(const QWidget *widget)
{
    // `QRectF` puts the right edge at left plus width (10 and 40 give 50, where `QRect` would say
    // 49), so adjoining widgets share an edge exactly.
    return QRectF(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

bool moveFocusDirectional(QWidget *scope, FocusDirection dir)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (!scope)
        scope = nearestFocusScope(focus);
    // `isAncestorOf` is false for the widget itself, so a scope that holds the focus itself does
    // not move it.
    if (!scope->isAncestorOf(focus))
        return false;
    QList<QWidget *> widgets = traversableDescendants(scope);
    widgets.removeAll(focus);
    dropUnreachable(widgets, dir);
    // `rects` runs parallel to `widgets`, and the pick is an index into both; anything to be left
    // out must go before this point.
    QList<QRectF> rects;
    rects.reserve(widgets.size());
    for (const QWidget *w : widgets)
        rects.append(windowRect(w));
    const std::optional<qsizetype> pick = pickInDirection(windowRect(focus), rects, dir);
    if (!pick)
        return false;
    QWidget *target = widgets[*pick];
    target->setFocus(Qt::OtherFocusReason);
    // Goes from the inside out, so that with nested scroll areas each one brings the target into
    // its own viewport.
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(target);
    return true;
}

} // namespace tolvek
