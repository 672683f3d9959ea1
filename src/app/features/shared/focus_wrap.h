#pragma once

#include "core/utils/clock.h"
#include "features/shared/focus_traversal.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;

namespace tolvek {

/// The arrow-key group of a list, a grid of cards or a form: arrow-up and arrow-down go to the nearest row
/// above or below and there to the control nearest the current column, wrapping from the last row to the
/// first and back; arrow-left and arrow-right stay in the row. Held keys move at most once per 100 ms (held
/// left and right move once). The group never takes the focus itself and is skipped by traversal; it acts on
/// the arrows that the focused control inside it left unhandled and passes on what it cannot use (arrow-left
/// at a row's start reaches the enclosing content area).
///
/// When the focus is on an item view inside the group, the group moves the view's current row by the same
/// rules, reading only the rows near the current one.
class FocusWrap : public QWidget
{
    Q_OBJECT
public:
    /// Repeats of a held key closer together than this are swallowed.
    static constexpr qint64 kRepeatMs = 100;
    /// How long a move glides the new control to the viewport's centre.
    static constexpr int kScrollMs = 150;
    /// How often the far end of a lazily filled list is jumped to before its last row is focused.
    static constexpr int kEndTries = 8;

    explicit FocusWrap(QWidget *child, QWidget *parent = nullptr, Clock &clock = Clock::system());

    /// The group's one scroll view: wrapping then jumps it to its start, or to its far end before focusing
    /// the last row (so that a lazily filled list loads its end first).
    void setScrollArea(QAbstractScrollArea *area) { m_scrollArea = area; }
    /// Arrow-up in the top row leaves the group upwards instead of wrapping.
    void setLeaveUpwards(bool leave) { m_leaveUpwards = leave; }
    /// Called when arrow-right finds nothing to the right in the row; without it the key passes on.
    void setRightEdge(std::function<void()> onRightEdge) { m_rightEdge = std::move(onRightEdge); }

    /// Focuses the control of the first (`first` true) or last row nearest to the horizontal position `x`
    /// (window coordinates), and scrolls it to the viewport's leading or trailing edge at once.
    void focusEdge(bool first, qreal x);
    /// Jumps the scroll view to its far end, again while it grows (up to `tries` jumps), then focuses the last
    /// row nearest to `x`.
    void toEnd(qreal x, int tries = kEndTries);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(const QKeyEvent &event, QAbstractItemView *view);
    bool moveWidgets(int key, bool repeat);
    bool moveRows(QAbstractItemView *view, int key, bool repeat);
    bool atEdge(FocusDirection dir, qreal x, QAbstractScrollArea *area, const std::function<void(bool, qreal)> &edge);
    void toEnd(QPointer<QAbstractScrollArea> area, std::function<void(bool, qreal)> edge, qreal x, int tries);
    void focusEdgeRow(QAbstractItemView *view, bool first, qreal x);
    QAbstractItemView *ownView(QWidget *widget) const;
    void watchViews(QWidget *widget);

    Clock &m_clock;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_leaveUpwards = false;
    std::function<void()> m_rightEdge;
    std::optional<qint64> m_lastRepeatMs;
};

} // namespace tolvek
