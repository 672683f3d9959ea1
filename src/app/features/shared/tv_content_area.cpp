/*
 * Wraps one screen's content in a focus scope and links it to the focus registry. Construction
 * registers enter() under the area key and destruction withdraws it; between the two the registry
 * calls enter() to put the focus inside, and keyPressEvent sends an unused arrow-left out again.
 */
#include "features/shared/tv_content_area.h"

#include "features/shared/focus_traversal.h"
#include "features/shared/tv_focus_registry.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace tolvek {

TvContentArea::TvContentArea(const QString &area, QWidget *child, QWidget *parent, std::function<void()> onEnter)
    : TvFocusScope(parent), m_area(area), m_onEnter(std::move(onEnter))
{
    setObjectName(QStringLiteral("content-") + area);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    TvFocusRegistry::registerContentEnter(m_area, this, [this] { return enter(); });
}

TvContentArea::~TvContentArea()
{
    TvFocusRegistry::unregisterContentEnter(m_area, this);
}

bool TvContentArea::enter()
{
    if (!isVisible() || !isEnabled())
        return false;
    const QList<QWidget *> candidates = traversableDescendants(this);
    if (candidates.isEmpty())
        return false;
    QList<QRectF> rects;
    for (const QWidget *w : candidates)
        rects.append(windowRect(w));
    const auto first = std::min_element(rects.cbegin(), rects.cend(), [](const QRectF &a, const QRectF &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    // Both lists share one order, so the rectangle's index is the control's: tops 10, 10, 40 with
    // lefts 200, 50, 0 give the second control.
    candidates[first - rects.cbegin()]->setFocus(Qt::OtherFocusReason);
    if (m_onEnter)
        m_onEnter();
    return true;
}

// Sees an arrow-left only when the focused control inside did not take it.
void TvContentArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Left) {
        event->ignore();
        return;
    }
    const auto toRail = [] {
        // A copy, so the hook stays whole if the call replaces the registered one.
        const TvFocusRegistry::RailHook rail = TvFocusRegistry::showAndFocusRail();
        if (rail)
            rail(false);
        return bool(rail);
    };
    // Short-circuiting stops at the first step that takes the key; if none does, the event stays
    // ignored and goes to the parent.
    event->setAccepted(moveFocusDirectional(nullptr, FocusDirection::left) || TvFocusRegistry::enterCategory(m_area) ||
                       toRail());
}

} // namespace tolvek
