#include "features/shared/tv_reach_top_bar.h"

#include "features/shared/focus_traversal.h"
#include "features/shared/tv_focus_registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// A registered region on screen that can take the focus gets it.
bool hin(const FocusNode &node)
{
    return node.isAttached() && node.requestFocus();
}

bool holdsFocus(const FocusNode &node, const QWidget *focus)
{
    const QWidget *w = node.widget();
    return w && focus && (w == focus || w->isAncestorOf(focus));
}

} // namespace

TvReachTopBar::TvReachTopBar(const QString &area, QWidget *child, QWidget *parent) : QWidget(parent), m_area(area)
{
    setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

void TvReachTopBar::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    if (event->key() != Qt::Key_Up || !focus || !isAncestorOf(focus)) {
        event->ignore();
        return;
    }
    const FocusNode search = TvFocusRegistry::searchFor(m_area);
    const FocusNode appBar = TvFocusRegistry::appBarFor(m_area);
    if (holdsFocus(search, focus)) {
        // Handled even without a toolbar, so the key does not travel on from the search field.
        hin(appBar);
        event->accept();
        return;
    }
    event->setAccepted(moveFocusDirectional(nullptr, FocusDirection::up) || hin(search) || hin(appBar));
}

} // namespace tolvek
