#include "destroyed_window_closer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace tolvek::runner {

DestroyedWindowCloser::DestroyedWindowCloser()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindowCloser::~DestroyedWindowCloser()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool DestroyedWindowCloser::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const xcb_window_t destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
    // When Qt destroys a native window itself (one made anew, a window closed for good), the widget has let go of its
    // id before the notice comes: a shown window that still has the id lost it to someone else.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->internalWinId() == destroyed) {
            // After the window system's event: the close takes the interface down.
            QTimer::singleShot(0, window, &QWidget::close);
        }
    }
    return false;
}

} // namespace tolvek::runner
