#include "main_window.h"

#include <QEvent>
#include <QTimer>

namespace tolvek::runner {

MainWindow::MainWindow(bool tvMode, QWidget *parent) : QMainWindow(parent), m_slot(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Tolvek"));
    setMinimumSize(tvMode ? kTvMinimumSize : kMinimumSize);
    resize(kInitialSize);
    setCentralWidget(m_slot);
    if (tvMode)
        setWindowState(Qt::WindowFullScreen);
}

bool MainWindow::event(QEvent *event)
{
    // Qt builds the native window anew when the first OpenGL view (a video) enters it, and the old one takes the
    // keyboard with it in the same turn of the event loop. A window system without a window manager never gives it
    // back, and a manager need not: the window asks for it again, and the remote keeps working.
    if (event->type() == QEvent::WindowDeactivate) {
        m_ebenDeaktiviert = true;
        QTimer::singleShot(0, this, [this] { m_ebenDeaktiviert = false; });
    } else if (event->type() == QEvent::WinIdChange && m_ebenDeaktiviert && internalWinId()) {
        m_ebenDeaktiviert = false;
        QTimer::singleShot(0, this, [this] { activateWindow(); });
    }
    return QMainWindow::event(event);
}

} // namespace tolvek::runner
