/*
 * Slides no content itself but shows and hides a panel over a page, with m_offen as the state that
 * both directions check. One event filter serves two sources: the page's resizes keep the geometry
 * in step, and the application's mouse events reveal an opening swipe. Once open, the widget
 * covers the page and handles presses and the Back keys itself, while the swipe watch pauses.
 */
#include "features/shared/side_drawer.h"

#include "core/config/app_theme.h"
#include "features/shared/focus_traversal.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tolvek {

SideDrawer::SideDrawer(QWidget *inhalt, QWidget *page) : QWidget(page), m_page(page), m_inhalt(inhalt)
{
    setObjectName(QStringLiteral("seiten-schublade"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("schublade-panel"));
    m_panel->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::drawer));
    m_panel->setAutoFillBackground(true);
    auto *lage = new QVBoxLayout(m_panel);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->addWidget(inhalt);
    // Qt shows children together with their parent unless they were hidden explicitly, so this
    // keeps the drawer closed when the page appears.
    hide();
    page->installEventFilter(this);
    // Presses land on whatever lies under the pointer; the swipe is watched for the whole page.
    qApp->installEventFilter(this);
}

SideDrawer::~SideDrawer() = default;

void SideDrawer::oeffnen()
{
    if (m_offen || !m_page)
        return;
    m_offen = true;
    // The gesture that opened the drawer is used up; after closing, only a new press at the edge
    // can start another.
    m_wischStart.reset();
    anordnen();
    show();
    raise();
    // Focus moves into the panel so that its keys, Back included, can bubble up to keyPressEvent.
    // With no reachable control the focus stays where it was.
    const QList<QWidget *> ziele = traversableDescendants(m_panel);
    if (!ziele.isEmpty())
        ziele.first()->setFocus(Qt::PopupFocusReason);
    emit geoeffnet();
}

void SideDrawer::schliessen()
{
    if (!m_offen)
        return;
    // The flag falls before the signal, so a slot on geschlossen already sees the drawer closed
    // and may open it again.
    m_offen = false;
    hide();
    emit geschlossen();
}

bool SideDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize) {
        anordnen();
        return false;
    }
    const QEvent::Type typ = event->type();
    if (typ != QEvent::MouseButtonPress && typ != QEvent::MouseMove && typ != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_page || m_offen || !isEnabled() || !m_page->isVisible() ||
        (widget != m_page.data() && !m_page->isAncestorOf(widget)))
        return false;
    auto *maus = static_cast<QMouseEvent *>(event);
    // The event's own position is relative to the widget that received it, so the global one is
    // mapped to the page.
    const QPointF punkt = m_page->mapFromGlobal(maus->globalPosition());
    if (typ == QEvent::MouseButtonPress) {
        if (maus->button() == Qt::LeftButton && punkt.x() >= 0 && punkt.x() < kKante)
            m_wischStart = punkt;
        else
            m_wischStart.reset();
    } else if (typ == QEvent::MouseMove) {
        if (m_wischStart && (maus->buttons() & Qt::LeftButton)) {
            const QPointF weg = punkt - *m_wischStart;
            // The way must be mainly horizontal: from (50, 100) to (80, 110) is 30 right and 10
            // down and opens, while (80, 140) is 30 against 40 and does not.
            if (weg.x() >= kWischWeg && weg.x() > std::abs(weg.y()))
                oeffnen();
        }
    } else {
        m_wischStart.reset();
    }
    return false;
}

void SideDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        schliessen();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SideDrawer::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's controls ignored also arrive here; they are accepted without
    // closing, so that they don't reach the page below.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        schliessen();
    event->accept();
}

void SideDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void SideDrawer::anordnen()
{
    if (!m_page)
        return;
    setGeometry(m_page->rect());
    // A page narrower than kBreite gets a panel of its full width, such as 280 instead of 304.
    m_panel->setGeometry(0, 0, std::min(kBreite, width()), height());
}

} // namespace tolvek
