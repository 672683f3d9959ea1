#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace tolvek {

class Scheduler;

/// For another start of the program: brings the program's window `window` to the front (out of its minimised state,
/// raised, with the keyboard) and answers whether it is on the screen, that is shown and exposed by the window
/// system. A window still to come while the program starts is waited for a few seconds; a window that is going away
/// is never shown again, and one whose native window is gone is not on the screen.
QCoro::Task<bool> bringWindowToFront(QPointer<QWidget> window, Scheduler &scheduler);

} // namespace tolvek
