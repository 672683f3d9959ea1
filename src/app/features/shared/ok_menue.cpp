/*
 * Hands QMenu a Return copy of each Select key press and carries the copy's accepted flag back to
 * the original event.
 */
#include "features/shared/ok_menue.h"

#include <QKeyEvent>

namespace tolvek {

void OkMenue::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Select) {
        QKeyEvent ok(event->type(), Qt::Key_Return, event->modifiers(), event->text(), event->isAutoRepeat());
        QMenu::keyPressEvent(&ok);
        event->setAccepted(ok.isAccepted());
        return;
    }
    QMenu::keyPressEvent(event);
}

} // namespace tolvek
