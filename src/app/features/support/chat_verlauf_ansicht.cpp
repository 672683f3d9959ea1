/*
 * Shows the messages of a `ChatVerlaufModell` through a `ChatBubble` delegate and turns clicks and
 * activation into playing a voice message or opening a long text. Both ways end in `abspielen`,
 * which picks the action from the message itself. Which message plays is not kept here:
 * `SprachWiedergabe` holds it, and a change there only repaints the viewport.
 */
#include "features/support/chat_verlauf_ansicht.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/support/chat_bubble.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/lange_nachricht.h"
#include "player/sprach_wiedergabe.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace tolvek {

ChatVerlaufAnsicht::ChatVerlaufAnsicht(ChatVerlaufModell *modell, QWidget *parent)
    : QListView(parent), m_modell(modell), m_blase(new ChatBubble(this))
{
    setObjectName(QStringLiteral("support-chat-verlauf"));
    setModel(modell);
    setItemDelegate(m_blase);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // By the pixel, since a single bubble can be taller than the view and scrolling by whole rows
    // would skip parts of it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The remote scrolls by the focus; a bar would only narrow the television's page.
    if (AppSettings::instance().tvMode)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Rows differ in height with their text, so the list must ask the delegate for each size
    // instead of reusing the first one.
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The remote's OK activates the current row; the pointer plays by a click on the bubble.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &index) { abspielen(index.row()); });
    // The repaint covers the whole viewport, because both the bubble that stopped and the one that
    // started may be in sight.
    connect(&SprachWiedergabe::instance().spielendeId(), &ObservableSignal::changed, viewport(),
            [this] { viewport()->update(); });
}

void ChatVerlaufAnsicht::zumEnde()
{
    const int zeilen = m_modell->rowCount();
    if (zeilen == 0)
        return;
    // The current row moves as well, so that a remote's focus goes on from the newest message.
    // Scrolling follows, to end at the very bottom whatever position the change of row left.
    setCurrentIndex(m_modell->index(zeilen - 1, 0));
    scrollToBottom();
}

// An attachment goes before the text, so a voice message with a long body plays. Without one, a
// body of 2001 characters opens in the dialog, while one of 2000 is shown whole in its bubble and
// answers false. A row outside the model also answers false.
bool ChatVerlaufAnsicht::abspielen(int zeile)
{
    if (zeile < 0 || zeile >= m_modell->rowCount())
        return false;
    const ChatMessage &nachricht = m_modell->nachricht(zeile);
    if (nachricht.anhang) {
        startDetached(SprachWiedergabe::instance().spielen(nachricht.id, *nachricht.anhang));
        return true;
    }
    if (wirdGekappt(nachricht.body)) {
        ganzeNachrichtZeigen(this, nachricht.body);
        return true;
    }
    return false;
}

void ChatVerlaufAnsicht::mouseReleaseEvent(QMouseEvent *event)
{
    // A row spans the view's width but its bubble does not, so the release must also lie inside
    // the bubble's rectangle, computed with the viewport width the delegate expects. If nothing
    // was played or opened, the event goes on to the list as usual.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const ChatMessage &nachricht = m_modell->nachricht(index.row());
        const bool eigene = m_modell->eigene(nachricht);
        if (m_blase->blase(visualRect(index), viewport()->width(), nachricht, eigene)
                .contains(event->position().toPoint()) &&
            abspielen(index.row())) {
            event->accept();
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

void ChatVerlaufAnsicht::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release after it plays or stops, as after any click; no activation of the row besides.
    event->accept();
}

void ChatVerlaufAnsicht::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the layout scheduled next works with the new viewport
    // width.
    QListView::resizeEvent(event);
    // Every bubble's height depends on the width.
    scheduleDelayedItemsLayout();
}

} // namespace tolvek
