#include "features/shared/focus_ring.h"

#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/scroll_into_view.h"

#include <QApplication>
#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace tolvek {

namespace {

constexpr qreal kBorder = 3;
constexpr int kFillAlpha = 61;
// Where a control that takes the focus comes to lie in its scroll areas.
constexpr double kScrollAlignment = 0.1;

} // namespace

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    painter.fillPath(outline, QColor(255, 255, 255, kFillAlpha));
    // The pen is centred on its path: half a border in from the edge keeps the whole border inside.
    const qreal half = kBorder / 2;
    painter.setPen(QPen(Qt::white, kBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(radius - half, 0),
                            std::max<qreal>(radius - half, 0));
    painter.restore();
}

// Lies over the whole ring, above the child, and lets every mouse event through to it.
class FocusRing::Overlay : public QWidget
{
public:
    explicit Overlay(FocusRing *ring) : QWidget(ring), m_ring(ring)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_ring->isFocused())
            return;
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), m_ring->radius());
    }

private:
    FocusRing *m_ring;
};

FocusRing::FocusRing(QWidget *child, QWidget *parent, qreal radius)
    : QWidget(parent), m_child(child), m_overlay(nullptr), m_radius(radius)
{
    setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    if (child) {
        layout->addWidget(child);
        // The ring is the child's one focus mark, and it grows only where the child would.
        child->setProperty(kFocusRingProperty, true);
        setSizePolicy(child->sizePolicy());
    }
    m_overlay = new Overlay(this);
    m_overlay->raise();
    PointerFocus::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    onFocusChanged(QApplication::focusWidget());
}

void FocusRing::onFocusChanged(QWidget *now)
{
    const bool focused = now && m_child && (now == m_child || m_child->isAncestorOf(now));
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_overlay->update();
    // A control the pointer picked is where the hand is; keys and the remote bring theirs into view.
    if (!focused || PointerFocus::gave(now))
        return;
    // A control that had the focus only for a moment (a page going out of view hands it on) does not scroll.
    afterFrame(this, [this] {
        if (m_focused && isVisible())
            scrollIntoView(this, kScrollAlignment);
    });
}

void FocusRing::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

// Children added later must not cover the frame.
void FocusRing::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && m_overlay && event->child() != m_overlay)
        m_overlay->raise();
}

FocusRingDelegate::FocusRingDelegate(QObject *parent, qreal radius) : QStyledItemDelegate(parent), m_radius(radius) {}

void FocusRingDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view marks the current row of a focused view with HasFocus.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(option.rect), m_radius);
}

} // namespace tolvek
