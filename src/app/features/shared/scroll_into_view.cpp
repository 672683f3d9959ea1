#include "features/shared/scroll_into_view.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace tolvek {

namespace {

const char *const kAnimationName = "tvScrollAnimation";

// The shift of the offset that brings [start, start + extent) to `alignment` of a viewport of `size`.
int shiftFor(int start, int extent, int size, double alignment)
{
    return start - int(std::lround(alignment * (size - extent)));
}

// The scroll areas around `inner`, innermost first, each told where `rect` (in `inner`'s coordinates) will lie
// once the inner ones have reached their targets.
void scrollAncestors(QWidget *inner, QRect rect, double alignment, int durationMs)
{
    QPoint moved(0, 0);
    for (QWidget *w = inner->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->viewport()->isAncestorOf(inner))
            continue;
        const QWidget *viewport = area->viewport();
        const QRect r(inner->mapTo(viewport, rect.topLeft()) - moved, rect.size());
        QScrollBar *vbar = area->verticalScrollBar();
        QScrollBar *hbar = area->horizontalScrollBar();
        const int dy = std::clamp(vbar->value() + shiftFor(r.top(), r.height(), viewport->height(), alignment),
                                  vbar->minimum(), vbar->maximum()) -
                       vbar->value();
        const int dx = std::clamp(hbar->value() + shiftFor(r.left(), r.width(), viewport->width(), alignment),
                                  hbar->minimum(), hbar->maximum()) -
                       hbar->value();
        moveScrollBar(vbar, vbar->value() + dy, durationMs);
        moveScrollBar(hbar, hbar->value() + dx, durationMs);
        moved += QPoint(dx, dy);
    }
}

double alignmentOf(QAbstractItemView::ScrollHint hint)
{
    switch (hint) {
    case QAbstractItemView::PositionAtTop:
        return 0;
    case QAbstractItemView::PositionAtBottom:
        return 1;
    default:
        return 0.5;
    }
}

} // namespace

void moveScrollBar(QScrollBar *bar, int value, int durationMs, QEasingCurve easing)
{
    if (auto *running = bar->findChild<QPropertyAnimation *>(kAnimationName, Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (durationMs <= 0 || value == bar->value()) {
        bar->setValue(value);
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setObjectName(kAnimationName);
    animation->setDuration(durationMs);
    animation->setEasingCurve(easing);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void scrollIntoView(QWidget *widget, double alignment, int durationMs)
{
    if (widget)
        scrollAncestors(widget, widget->rect(), alignment, durationMs);
}

void scrollRowIntoView(QAbstractItemView *view, const QModelIndex &index, QAbstractItemView::ScrollHint hint,
                       int durationMs)
{
    if (!view || !index.isValid())
        return;
    // The view scrolls in its own units (rows or pixels): let it find the offset, then glide there.
    QScrollBar *vbar = view->verticalScrollBar();
    QScrollBar *hbar = view->horizontalScrollBar();
    const int fromV = vbar->value(), fromH = hbar->value();
    view->scrollTo(index, hint);
    const int toV = vbar->value(), toH = hbar->value();
    // Where the row lies once the view has got there, for the scroll areas around the view.
    const QRect row = view->visualRect(index);
    if (durationMs > 0) {
        vbar->setValue(fromV);
        hbar->setValue(fromH);
    }
    moveScrollBar(vbar, toV, durationMs);
    moveScrollBar(hbar, toH, durationMs);
    scrollAncestors(view->viewport(), row, alignmentOf(hint), durationMs);
}

} // namespace tolvek
