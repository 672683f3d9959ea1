#include "features/shared/window_going_away.h"

#include <QWidget>

namespace tolvek {

bool windowGoingAway(const QWidget *widget)
{
    // A closed window is hidden and has lost its native window; nothing hides the program's window otherwise.
    return !widget->window()->isVisible();
}

} // namespace tolvek
