#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class QPainter;

namespace tolvek {

/// Draws the focus highlight into `rect`: a 3-pixel opaque white border inside the rectangle and a white fill
/// of alpha 61, with rounded corners of `radius`.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius = 10);

/// The focus highlight that focusable elements wear: the child sits inset by 3 pixels, and while the focus is
/// on the child or anywhere inside it a white frame is drawn over it (in front of the child, never changing
/// its size or place). When the focus enters by keys, the remote or the program, every scroll area around the ring
/// jumps so that the ring lies at 10 % of its viewport; a press of the pointer leaves the page where it is. The ring
/// itself never takes the focus and is skipped by traversal. It is the child's one focus mark (the theme draws no focus
/// of its own on it) and takes the child's size policy, so that it stays the child's size in a layout.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kInset = 3;
    static constexpr qreal kDefaultRadius = 10;

    explicit FocusRing(QWidget *child, QWidget *parent = nullptr, qreal radius = kDefaultRadius);

    QWidget *child() const { return m_child; }
    qreal radius() const { return m_radius; }
    /// The focus is on the child or inside it.
    bool isFocused() const { return m_focused; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Overlay;

    void onFocusChanged(QWidget *now);

    QWidget *m_child;
    Overlay *m_overlay;
    qreal m_radius;
    bool m_focused = false;
};

/// A list delegate that paints the focus ring over the current row of a focused view in place of the style's
/// own focus frame, so that rows of long lists look like the controls around them.
class FocusRingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FocusRingDelegate(QObject *parent = nullptr, qreal radius = FocusRing::kDefaultRadius);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    qreal m_radius;
};

} // namespace tolvek
