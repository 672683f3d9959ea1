/*
 * Wraps a menu button in a focusable widget that turns OK and Down into calls of two callbacks.
 * Both are called without a check, so neither may be empty.
 */
#include "features/shared/sort_knoten.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace tolvek {

SortKnoten::SortKnoten(const QString &name, QToolButton *knopf, std::function<void()> oeffnen,
                       std::function<bool()> hinunter, QWidget *parent)
    : QWidget(parent), m_oeffnen(std::move(oeffnen)), m_hinunter(std::move(hinunter))
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    auto *lage = new QHBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->addWidget(knopf);
    knopf->setFocusPolicy(Qt::NoFocus);
}

void SortKnoten::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        // Repeats are swallowed, so holding OK opens the menu only once.
        if (!event->isAutoRepeat())
            m_oeffnen();
        return;
    }
    if (key == Qt::Key_Down && !event->isAutoRepeat() && m_hinunter()) {
        event->accept();
        return;
    }
    // Other keys, a held Down and a Down that m_hinunter declines go on to the parent.
    event->ignore();
}

} // namespace tolvek
