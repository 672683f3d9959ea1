#include "features/shared/focus_wrap.h"

#include "features/shared/after_frame.h"
#include "features/shared/arrow_key_guard.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/view_row_moves.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tolvek {

namespace {

bool isVertical(FocusDirection dir)
{
    return dir == FocusDirection::up || dir == FocusDirection::down;
}

FocusWrap *nearestWrap(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *wrap = qobject_cast<FocusWrap *>(w))
            return wrap;
    return nullptr;
}

// The one of `rects` whose centre lies horizontally nearest to `x`; the first of equals.
qsizetype nearestTo(const QList<QRectF> &rects, qreal x)
{
    qsizetype best = 0;
    for (qsizetype i = 1; i < rects.size(); ++i)
        if (std::abs(rects[i].center().x() - x) < std::abs(rects[best].center().x() - x))
            best = i;
    return best;
}

} // namespace

FocusWrap::FocusWrap(QWidget *child, QWidget *parent, Clock &clock) : QWidget(parent), m_clock(clock)
{
    ArrowKeyGuard::install();
    setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) {
        layout->addWidget(child);
        watchViews(child);
        for (QAbstractItemView *view : child->findChildren<QAbstractItemView *>())
            watchViews(view);
    }
    // Views added later are watched from the moment they take the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            watchViews(now);
    });
}

void FocusWrap::watchViews(QWidget *widget)
{
    // Installing again only moves the filter to the front.
    if (qobject_cast<QAbstractItemView *>(widget))
        widget->installEventFilter(this);
}

QAbstractItemView *FocusWrap::ownView(QWidget *widget) const
{
    auto *view = qobject_cast<QAbstractItemView *>(widget);
    return view && view->currentIndex().isValid() && nearestWrap(view) == this ? view : nullptr;
}

// An item view moves its current row by its own rules; the group takes the arrows first.
bool FocusWrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QAbstractItemView *view = ownView(static_cast<QWidget *>(watched));
    if (!view || QApplication::focusWidget() != view || !directionOfKey(key->key()))
        return false;
    // Taken by the filter; when left ignored Qt offers it to the view's parents, as if the view had ignored it.
    key->setAccepted(handleKey(*key, view));
    return true;
}

void FocusWrap::keyPressEvent(QKeyEvent *event)
{
    // The group's own view had this key already in the filter and left it for the enclosing components.
    if (ownView(QApplication::focusWidget())) {
        event->ignore();
        return;
    }
    event->setAccepted(handleKey(*event, nullptr));
}

bool FocusWrap::handleKey(const QKeyEvent &event, QAbstractItemView *view)
{
    if (!directionOfKey(event.key()))
        return false;
    // The throttle comes first: a swallowed repeat is handled even where the group could not move.
    if (event.isAutoRepeat()) {
        const qint64 now = m_clock.monotonicMs();
        if (m_lastRepeatMs && now - *m_lastRepeatMs < kRepeatMs)
            return true;
        m_lastRepeatMs = now;
    }
    return view ? moveRows(view, event.key(), event.isAutoRepeat()) : moveWidgets(event.key(), event.isAutoRepeat());
}

bool FocusWrap::moveWidgets(int key, bool repeat)
{
    const FocusDirection dir = *directionOfKey(key);
    QWidget *focus = QApplication::focusWidget();
    QList<QWidget *> widgets = traversableDescendants(this);
    if (!focus || !widgets.removeOne(focus))
        return false;
    if (!isVertical(dir) && repeat)
        return true;
    dropUnreachable(widgets, dir);
    QList<QRectF> rects;
    rects.reserve(widgets.size());
    for (const QWidget *w : widgets)
        rects.append(windowRect(w));
    const QRectF from = windowRect(focus);
    if (const std::optional<qsizetype> pick = pickInDirection(from, rects, dir)) {
        QWidget *target = widgets[*pick];
        target->setFocus(Qt::OtherFocusReason);
        if (isVertical(dir))
            afterFrame(target, [target] { scrollIntoView(target, 0.5, kScrollMs); });
        return true;
    }
    return atEdge(dir, from.center().x(), m_scrollArea, [this](bool first, qreal x) { focusEdge(first, x); });
}

bool FocusWrap::moveRows(QAbstractItemView *view, int key, bool repeat)
{
    const FocusDirection dir = *directionOfKey(key);
    if (!isVertical(dir) && repeat)
        return true;
    const QModelIndex current = view->currentIndex();
    if (const QModelIndex target = rowInDirection(view, current, dir); target.isValid()) {
        view->setCurrentIndex(target);
        if (isVertical(dir))
            afterFrame(view, [view, row = QPersistentModelIndex(target)] {
                if (row.isValid())
                    scrollRowIntoView(view, row, QAbstractItemView::PositionAtCenter, kScrollMs);
            });
        return true;
    }
    // The view scrolls itself, so it is its own scroll controller.
    QPointer<QAbstractItemView> guard(view);
    return atEdge(dir, view->visualRect(current).center().x(), view, [this, guard](bool first, qreal x) {
        if (guard)
            focusEdgeRow(guard, first, x);
    });
}

// Nothing lies in that direction: a row's ends pass on or call the right-edge operation, the top may leave the
// group, and otherwise the group wraps around.
bool FocusWrap::atEdge(FocusDirection dir, qreal x, QAbstractScrollArea *area,
                       const std::function<void(bool, qreal)> &edge)
{
    if (!isVertical(dir)) {
        if (dir == FocusDirection::left || !m_rightEdge)
            return false;
        m_rightEdge();
        return true;
    }
    if (dir == FocusDirection::up && m_leaveUpwards)
        return moveFocusDirectional(nullptr, FocusDirection::up);
    const bool down = dir == FocusDirection::down;
    if (!area || !area->isVisible()) {
        edge(down, x);
        return true;
    }
    if (down) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        afterFrame(this, [edge, x] { edge(true, x); });
    } else {
        toEnd(QPointer<QAbstractScrollArea>(area), edge, x, kEndTries);
    }
    return true;
}

void FocusWrap::toEnd(qreal x, int tries)
{
    if (!m_scrollArea) {
        focusEdge(false, x);
        return;
    }
    toEnd(
        m_scrollArea, [this](bool first, qreal at) { focusEdge(first, at); }, x, tries);
}

void FocusWrap::toEnd(QPointer<QAbstractScrollArea> area, std::function<void(bool, qreal)> edge, qreal x, int tries)
{
    auto *view = qobject_cast<QAbstractItemView *>(area.data());
    const int rowsBefore = view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    afterFrame(this, [this, area, edge, x, tries, rowsBefore] {
        if (!area || !area->isVisible())
            return;
        // A view lays out rows it fetched on a timer of its own; its scroll range must be known now.
        if (auto *view = qobject_cast<QAbstractItemView *>(area.data());
            view && view->model() && view->model()->rowCount(view->rootIndex()) != rowsBefore)
            view->doItemsLayout();
        // A list that builds its rows lazily grows once its end is shown: jump again to the new end.
        QScrollBar *bar = area->verticalScrollBar();
        if (bar->value() < bar->maximum() && tries > 1)
            toEnd(area, edge, x, tries - 1);
        else
            edge(false, x);
    });
}

void FocusWrap::focusEdge(bool first, qreal x)
{
    // Wrapping around is a move up or down as well.
    QList<QWidget *> widgets = traversableDescendants(this);
    dropUnreachable(widgets, first ? FocusDirection::down : FocusDirection::up);
    if (widgets.isEmpty())
        return;
    QList<QRectF> rects;
    for (const QWidget *w : widgets)
        rects.append(windowRect(w));
    qreal edge = first ? rects.first().top() : rects.first().bottom();
    for (const QRectF &r : rects)
        edge = first ? std::min(edge, r.top()) : std::max(edge, r.bottom());
    QList<QWidget *> row;
    QList<QRectF> rowRects;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        if (first ? rects[i].top() <= edge + kEdgeSlack : rects[i].bottom() >= edge - kEdgeSlack) {
            row.append(widgets[i]);
            rowRects.append(rects[i]);
        }
    }
    QWidget *target = row[nearestTo(rowRects, x)];
    target->setFocus(Qt::OtherFocusReason);
    scrollIntoView(target, first ? 0 : 1);
}

void FocusWrap::focusEdgeRow(QAbstractItemView *view, bool first, qreal x)
{
    const QModelIndex row = edgeRow(view, view->currentIndex(), first, x);
    if (!row.isValid())
        return;
    view->setCurrentIndex(row);
    scrollRowIntoView(view, row, first ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtBottom);
}

} // namespace tolvek
