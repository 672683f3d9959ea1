/*
 * Turns arrow keys into focus moves, scrolling or leaving the page, in that order. keyPressEvent
 * passes a key to taste() while the page is active, and taste() falls through to the next step
 * when moveFocusDirectional or rollen() returns false. RuckelTipp is separate: a zero-sized widget
 * with a repeating timer.
 */
#include "features/shared/tv_detail_navigation.h"

#include "features/shared/focus_traversal.h"
#include "features/shared/scroll_into_view.h"
#include "root/navigator.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvek {

TvDetailNavigation::TvDetailNavigation(QScrollArea *inhalt, bool aktiv, QWidget *parent)
    : TvDetailNavigation(inhalt, Fahrweise{}, parent)
{
    m_aktiv = aktiv;
}

TvDetailNavigation::TvDetailNavigation(QScrollArea *inhalt, Fahrweise fahrweise, QWidget *parent)
    : TvFocusScope(parent), m_inhalt(inhalt), m_aktiv(true), m_fahrweise(fahrweise)
{
    setObjectName(QStringLiteral("detail-inhalt"));
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (inhalt)
        layout->addWidget(inhalt);
}

bool TvDetailNavigation::rollen(int offset)
{
    if (!m_inhalt)
        return false;
    QScrollBar *bar = m_inhalt->verticalScrollBar();
    // With a range of 0 to 1000 and the bar at 900, a step of 320 asks for 1220 and glides to
    // 1000; the next press finds no distance left and returns false.
    const int ziel = qBound(bar->minimum(), offset, bar->maximum());
    if (qAbs(ziel - bar->value()) < 1)
        return false;
    moveScrollBar(bar, ziel, m_fahrweise.rollMs, QEasingCurve::OutCubic);
    return true;
}

// Sees only the keys the focused control inside did not take.
void TvDetailNavigation::keyPressEvent(QKeyEvent *event)
{
    event->setAccepted(m_aktiv && taste(*event));
}

bool TvDetailNavigation::taste(const QKeyEvent &event)
{
    // Repeats of a held key are left unhandled unless the page asked for them, so one press makes
    // one step.
    if (event.isAutoRepeat() && !m_fahrweise.wiederholt)
        return false;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool hoch = event.key() == Qt::Key_Up;
        const FocusDirection richtung = hoch ? FocusDirection::up : FocusDirection::down;
        if (moveFocusDirectional(nullptr, richtung))
            return true;
        if (m_inhalt && rollen(m_inhalt->verticalScrollBar()->value() + (hoch ? -m_fahrweise.schritt : m_fahrweise.schritt)))
            return true;
        // Reached when neither the focus nor the page could move: up tries to leave this scope,
        // while down returns false and goes to the parent.
        return hoch && moveFocusDirectional(nearestFocusScope(this), FocusDirection::up);
    }
    case Qt::Key_Left: {
        if (moveFocusDirectional(nullptr, FocusDirection::left))
            return true;
        if (!m_fahrweise.linksVerlassen)
            return false;
        Navigator &navigator = Navigator::instance();
        // The last route stays; the key goes on to the parent instead.
        if (navigator.depth() <= 1)
            return false;
        navigator.pop();
        return true;
    }
    default:
        return false;
    }
}

RuckelTipp::RuckelTipp(bool spielt, std::function<void()> umschalten, std::function<void()> fokusZurueck,
                       QWidget *parent, Scheduler &scheduler)
    : QWidget(parent), m_scheduler(scheduler), m_spielt(spielt), m_umschalten(std::move(umschalten)),
      m_fokusZurueck(std::move(fokusZurueck))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    m_scheduler.nachMs(kPruefMs, this, [this] { messen(); });
}

// Stutter cannot be measured here, so the check only keeps its rhythm; the hint stays hidden.
void RuckelTipp::messen()
{
    ++m_pruefungen;
    // Each check orders the next one, which keeps the 2-second rhythm going.
    m_scheduler.nachMs(kPruefMs, this, [this] { messen(); });
}

} // namespace tolvek
