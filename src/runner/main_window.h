#pragma once

#include "destroyed_window_closer.h"

#include <QMainWindow>

#include <optional>

namespace tolvek::runner {

/// The one main window: opens at 1280 × 800 (smaller when the screen's free area is smaller, maximised when it does
/// not fit that area with the window manager's frame), cannot shrink below 960 × 600, and hosts the application
/// library in its content slot. In TV mode the window is the screen: it covers the screen's whole geometry in the
/// full-screen state (a box without a window manager honours only the geometry), and its minimum is a television's
/// 960 × 540, all a screen at the TV scale has. Once shown it asks for the keyboard: a box without a window manager
/// gives it to no window by itself. A window of the program that another X client destroys is closed as the window
/// manager's close would: for this window that ends the program.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 800};
    static constexpr QSize kMinimumSize{960, 600};
    static constexpr QSize kTvMinimumSize{960, 540};

    explicit MainWindow(bool tvMode = false, QWidget *parent = nullptr);
    QWidget *contentSlot() const { return m_slot; }
    bool tvMode() const { return m_tv; }

protected:
    bool event(QEvent *event) override;

private:
    /// Gives a native window made anew the state the program wants and the place the old one had, and the keyboard
    /// when asked.
    void nativesFensterNachziehen(bool tastaturZurueck);

    /// Maximises the window once the window manager has framed it, when the window with its frame does not fit the
    /// screen's free area.
    void rahmenEinpassen();

    bool m_tv;
    DestroyedWindowCloser m_destroyedCloser;
    QWidget *m_slot;
    bool m_gezeigt = false;
    /// The window manager has yet to report the frame of the window first shown.
    bool m_rahmenOffen = false;
    /// The state a native window made anew is to be given; none when none waits for it.
    std::optional<Qt::WindowStates> m_zustandGewollt;
    /// The window lost the keyboard in this turn of the event loop.
    bool m_ebenDeaktiviert = false;
};

} // namespace tolvek::runner
