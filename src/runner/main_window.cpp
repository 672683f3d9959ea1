#include "main_window.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace tolvek::runner {

MainWindow::MainWindow(bool tvMode, QWidget *parent) : QMainWindow(parent), m_tv(tvMode), m_slot(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Tolvek"));
    setCentralWidget(m_slot);
    const QScreen *bildschirm = screen();
    if (m_tv) {
        setMinimumSize(kTvMinimumSize.boundedTo(bildschirm->geometry().size()));
        setGeometry(bildschirm->geometry());
        setWindowState(Qt::WindowFullScreen);
        return;
    }
    const QSize frei = bildschirm->availableGeometry().size();
    setMinimumSize(kMinimumSize.boundedTo(frei));
    resize(kInitialSize.boundedTo(frei));
    // A window manager keeps a window that does not fit, with its frame, from hiding the desktop's bars.
    if (frei.width() < kInitialSize.width() || frei.height() < kInitialSize.height())
        setWindowState(Qt::WindowMaximized);
}

bool MainWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!std::exchange(m_gezeigt, true)) {
            activateWindow();
            m_rahmenOffen = !m_tv;
        }
        break;
    // The window manager reports the frame it put around the window with the place it gave it; the check waits for
    // the turn's other reports.
    case QEvent::Move:
    case QEvent::Resize:
        if (m_rahmenOffen)
            QTimer::singleShot(0, this, [this] { rahmenEinpassen(); });
        break;
    // Qt builds the native window anew when the first OpenGL view (a video) enters it, and the old one takes the
    // keyboard with it in the same turn of the event loop. A window system without a window manager never gives it
    // back, and a manager need not: the window asks for it again, and the remote keeps working.
    case QEvent::WindowDeactivate:
        m_ebenDeaktiviert = true;
        QTimer::singleShot(0, this, [this] { m_ebenDeaktiviert = false; });
        break;
    // The state is taken as the new native window comes: by the time it is looked after, the manager may have
    // reported its empty state, and the widget taken that over. What the program itself sets meanwhile (a page
    // going full screen with its first video) is what it wants.
    case QEvent::WinIdChange:
        if (m_gezeigt && internalWinId()) {
            m_zustandGewollt = windowState();
            const bool tastaturZurueck = std::exchange(m_ebenDeaktiviert, false) || m_tv;
            QTimer::singleShot(0, this, [this, tastaturZurueck] { nativesFensterNachziehen(tastaturZurueck); });
        }
        break;
    case QEvent::WindowStateChange:
        if (m_zustandGewollt && !event->spontaneous())
            m_zustandGewollt = windowState();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void MainWindow::rahmenEinpassen()
{
    const QWindow *fenster = windowHandle();
    // No frame yet: the manager has not framed the window, or there is no manager and the size alone counts.
    if (!m_rahmenOffen || !fenster || fenster->frameMargins().isNull())
        return;
    m_rahmenOffen = false;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // A title bar on a screen as high as the window would push its bottom edge, and the navigation there, off the
    // screen: a maximised window keeps it all in view and is what a desktop offers for a window that fills it.
    if (!screen()->availableGeometry().contains(fenster->frameGeometry()))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::nativesFensterNachziehen(bool tastaturZurueck)
{
    QWindow *fenster = windowHandle();
    if (!fenster || !isVisible())
        return;
    // The new native window starts without the full-screen state under a window manager: it would show a title bar
    // and hang below the screen's edge until the end. The television's window is the screen, whatever was reported.
    if (m_zustandGewollt) {
        Qt::WindowStates zustand = *std::exchange(m_zustandGewollt, std::nullopt);
        if (m_tv)
            zustand |= Qt::WindowFullScreen;
        if (m_tv && fenster->screen())
            fenster->setGeometry(fenster->screen()->geometry());
        if (windowState() != zustand)
            setWindowState(zustand);
        fenster->setWindowStates(zustand);
    }
    if (tastaturZurueck)
        activateWindow();
}

} // namespace tolvek::runner
