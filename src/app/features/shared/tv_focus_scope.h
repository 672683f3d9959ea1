#pragma once

#include "features/shared/focus_node.h"

#include <QMetaObject>
#include <QWidget>

namespace tolvek {

/// A focus scope: a container (never focused itself) that remembers which of its descendants had the focus
/// last, by pointer and, for a row of an item view, by the row's key, so that the focus can come back to the
/// same row after the list was refilled. Arrow-key moves (`moveFocusDirectional`) stay inside the nearest
/// scope around the focus. Arrows that reach a stock widget inside a scope pass on where the widget has no
/// use for them (see `ArrowKeyGuard`).
class TvFocusScope : public QWidget
{
    Q_OBJECT
public:
    explicit TvFocusScope(QWidget *parent = nullptr);

    /// The descendant that had the focus last (a row node while that row was current); null when none did
    /// or it is gone.
    FocusNode lastFocused() const;

    /// Gives the focus back to `lastFocused`; a row that no longer exists leaves the focus on its view.
    /// False when nothing is remembered or it cannot take the focus.
    bool restoreFocus();

private:
    void onFocusChanged(QWidget *old, QWidget *now);
    void followView(QWidget *widget);

    QPointer<QWidget> m_last;
    QString m_lastKey;
    QMetaObject::Connection m_currentRow;
};

} // namespace tolvek
