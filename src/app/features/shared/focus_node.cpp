/*
 * Names a place for the focus so that it can be found again later: a widget, or a row of an item
 * view by its key. A row node stores no model index but looks its row up at each use, so it
 * survives a refill of the list. The widget is held by a `QPointer`, so a node whose widget was
 * deleted becomes null. `focusedNode` takes such a node from the current focus and `requestFocus`
 * brings the focus back to it.
 */
#include "features/shared/focus_node.h"

#include <QAbstractItemView>
#include <QApplication>

namespace tolvek {

QString rowKey(const QModelIndex &index)
{
    const QString key = index.data(kRowKeyRole).toString();
    return key.isEmpty() ? QString::number(index.row()) : key;
}

FocusNode FocusNode::row(QAbstractItemView *view, const QString &key)
{
    FocusNode node(view);
    node.m_key = key;
    return node;
}

QAbstractItemView *FocusNode::view() const
{
    return m_key.isEmpty() ? nullptr : qobject_cast<QAbstractItemView *>(m_widget.data());
}

QModelIndex FocusNode::index() const
{
    QAbstractItemView *v = view();
    if (!v || !v->model())
        return {};
    const QAbstractItemModel *model = v->model();
    const QModelIndex root = v->rootIndex();
    // Searches the rows directly under the view's root, in column 0; of rows with equal keys the
    // first wins. A row without a key of its own is matched by number, so after a refill its node
    // means whatever row then has that number.
    for (int r = 0, n = model->rowCount(root); r < n; ++r) {
        const QModelIndex candidate = model->index(r, 0, root);
        if (rowKey(candidate) == m_key)
            return candidate;
    }
    return {};
}

QString FocusNode::label() const
{
    if (!m_key.isEmpty())
        return m_key;
    return m_widget ? m_widget->objectName() : QString();
}

bool FocusNode::isAttached() const
{
    if (!m_widget || !m_widget->window()->isVisible())
        return false;
    return m_key.isEmpty() || index().isValid();
}

bool FocusNode::canFocus() const
{
    // This check also covers a null widget, so the lines below may rely on `m_widget`.
    if (!canTakeFocus(m_widget))
        return false;
    if (m_key.isEmpty())
        return true;
    const QModelIndex i = index();
    return i.isValid() && i.flags().testFlag(Qt::ItemIsEnabled);
}

bool FocusNode::hasFocus() const
{
    if (!m_widget || QApplication::focusWidget() != m_widget)
        return false;
    if (m_key.isEmpty())
        return true;
    QAbstractItemView *v = view();
    return v && v->currentIndex().isValid() && rowKey(v->currentIndex()) == m_key;
}

bool FocusNode::requestFocus(Qt::FocusReason reason) const
{
    if (!canFocus())
        return false;
    // The row becomes current before the view gets the focus, so that whoever hears of the focus
    // change already finds the right row.
    if (QAbstractItemView *v = view())
        v->setCurrentIndex(index());
    m_widget->setFocus(reason);
    return true;
}

FocusNode focusedNode()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *view = qobject_cast<QAbstractItemView *>(focus); view && view->currentIndex().isValid())
        return FocusNode::row(view, rowKey(view->currentIndex()));
    return FocusNode(focus);
}

bool canTakeFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

} // namespace tolvek
