#include "features/shared/tv_focus_scope.h"

#include "features/shared/arrow_key_guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>

namespace tolvek {

TvFocusScope::TvFocusScope(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    ArrowKeyGuard::install();
    connect(qApp, &QApplication::focusChanged, this, &TvFocusScope::onFocusChanged);
}

FocusNode TvFocusScope::lastFocused() const
{
    if (!m_last)
        return {};
    if (auto *view = qobject_cast<QAbstractItemView *>(m_last.data()); view && !m_lastKey.isEmpty())
        return FocusNode::row(view, m_lastKey);
    return FocusNode(m_last.data());
}

bool TvFocusScope::restoreFocus()
{
    const FocusNode last = lastFocused();
    if (last.requestFocus())
        return true;
    return !last.key().isEmpty() && FocusNode(last.widget()).requestFocus();
}

void TvFocusScope::onFocusChanged(QWidget *, QWidget *now)
{
    if (!now || !isAncestorOf(now))
        return;
    if (now != m_last) {
        m_last = now;
        m_lastKey.clear();
    }
    followView(now);
}

// Keeps the key of the view's current row while the view is the remembered descendant. A refill makes the
// current row invalid for a moment; the key of the last valid one is kept.
void TvFocusScope::followView(QWidget *widget)
{
    disconnect(m_currentRow);
    auto *view = qobject_cast<QAbstractItemView *>(widget);
    if (!view || !view->selectionModel())
        return;
    if (view->currentIndex().isValid())
        m_lastKey = rowKey(view->currentIndex());
    m_currentRow =
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
            if (current.isValid())
                m_lastKey = rowKey(current);
        });
}

} // namespace tolvek
