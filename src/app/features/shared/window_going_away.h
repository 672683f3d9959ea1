#pragma once

class QWidget;

namespace tolvek {

/// Whether the window that `widget` lies in is going away: closing the window ends the program, and so does every
/// other end, which closes it first; the interface in it is taken down after that. A page that goes then leaves the
/// window's state and the shared holders as they are and starts no work.
bool windowGoingAway(const QWidget *widget);

} // namespace tolvek
