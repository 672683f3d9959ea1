/*
 * Handles the arrows and the Back keys for a page, where the result says whether the key belonged
 * here and the event's accepted flag whether an arrow moved the focus.
 */
#include "features/shared/seiten_tasten.h"

#include "features/shared/focus_traversal.h"
#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

bool seitenTaste(QWidget *seite, QKeyEvent *event)
{
    if (const std::optional<FocusDirection> direction = directionOfKey(event->key())) {
        event->setAccepted(moveFocusDirectional(seite, *direction));
        return true;
    }
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back)
        return false;
    // Below the top nothing is popped, yet the key still counts as handled.
    if (Navigator::instance().top() == seite)
        Navigator::instance().pop();
    return true;
}

} // namespace tolvek
