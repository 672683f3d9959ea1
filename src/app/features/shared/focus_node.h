#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractItemView;
class QModelIndex;

namespace tolvek {

/// The model role through which a list model names its rows for focus: a stable key such as a stream id,
/// so that a row can be found again after the list was refilled. Rows without it are named by their number.
inline constexpr int kRowKeyRole = Qt::UserRole + 0x4B00;

/// The key of a row as `kRowKeyRole` gives it, else (no key or an empty one) its row number as text.
QString rowKey(const QModelIndex &index);

/// Something that can hold the focus: a widget (with `Qt::StrongFocus`, its `objectName` is its label) or one
/// row of an item view, named by its key. A node only refers to its widget; it never owns it.
class FocusNode
{
public:
    FocusNode() = default;
    FocusNode(QWidget *widget) : m_widget(widget) {} // NOLINT: a widget is a node
    static FocusNode row(QAbstractItemView *view, const QString &key);

    bool isNull() const { return m_widget.isNull(); }
    QWidget *widget() const { return m_widget.data(); }
    /// The view of a row node, else null.
    QAbstractItemView *view() const;
    /// Empty for a widget node.
    const QString &key() const { return m_key; }

    /// The row key of a row node, else the widget's `objectName`; empty when the node has no name.
    QString label() const;

    /// The node belongs to a widget tree that is on screen (its window is shown); it may still be hidden
    /// inside it. A row node also needs its row to exist.
    bool isAttached() const;
    /// Attached, visible, enabled and willing to take the focus (a row: present and enabled).
    bool canFocus() const;
    /// The node holds the application's focus (a row: its view has the focus and the row is current).
    bool hasFocus() const;
    /// Moves the focus onto the node (a row becomes its view's current row); false when it cannot take it.
    bool requestFocus(Qt::FocusReason reason = Qt::OtherFocusReason) const;

    bool operator==(const FocusNode &other) const { return m_widget == other.m_widget && m_key == other.m_key; }

private:
    QModelIndex index() const;

    QPointer<QWidget> m_widget;
    QString m_key;
};

/// The node with the application's focus: the current row when the focused widget is an item view with a
/// current row, else the focused widget; a null node when nothing has the focus.
FocusNode focusedNode();

/// Whether a widget may take the focus at all: visible (so its window is shown), enabled, and with a focus
/// policy other than `Qt::NoFocus`.
bool canTakeFocus(const QWidget *widget);

} // namespace tolvek
