#pragma once

#include <QImage>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

namespace tolvek::test {

/// Another client of the X display in DISPLAY, as a tool such as xdotool is one: it destroys a window of the program
/// under test or cuts that program's connection to the display, and it sees which windows a process shows.
class OtherXClient
{
public:
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient &) = delete;
    OtherXClient &operator=(const OtherXClient &) = delete;

    bool connected() const { return m_x != nullptr; }

    /// Destroys the window `window` (XDestroyWindow, what "xdotool windowclose" does); true once the server has done
    /// it.
    bool destroyWindow(std::uint32_t window);

    /// Closes the connection of the client that made the window `window` (XKillClient, what "xdotool windowkill"
    /// does, and what that client meets when the X server ends); true once the server has done it.
    bool killClient(std::uint32_t window);

    /// Sends a press and a release of the key that gives `keysym` (an X keysym, such as 0xff1b for Escape) to the
    /// window `window`, as "xdotool key --window" does: the program reads them from the display with its other input.
    /// True once the server has taken both.
    bool pressKey(std::uint32_t window, std::uint32_t keysym);

    /// The windows that the process `pid` has on the screen (mapped and viewable), found by the _NET_WM_PID that Qt
    /// gives its windows, also inside a window manager's frames.
    QList<std::uint32_t> shownWindowIds(qint64 pid);
    /// Their titles.
    QStringList shownWindows(qint64 pid);

    /// What the screen shows, all windows of every client; null when it cannot be read.
    QImage screenPicture();

private:
    xcb_connection_t *m_x = nullptr;
};

} // namespace tolvek::test
