#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tolvek {

/// The desktop window in full screen for a player page. The window's state from before is kept for the whole
/// program, not per page: a page that replaces one in full screen (the next part, a player restart) takes the
/// window over and gives it back as it was before the first, and a page that goes while it holds the window gives it
/// back. A window that is going away (the program ends) is left as it is. On a television the window is in full screen
/// anyway and nothing changes. Interface thread only.
class FensterVollbild
{
public:
    FensterVollbild() = delete;

    /// `seite` shows its player over the whole window: the window goes to full screen.
    static void an(QWidget *seite);
    /// `seite` leaves full screen or goes: the window is given back as it was, unless another page took it over.
    static void aus(QWidget *seite);
};

} // namespace tolvek
