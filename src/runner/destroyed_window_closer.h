#pragma once

#include <QAbstractNativeEventFilter>

namespace tolvek::runner {

/// Closes a shown top-level window of the program whose native window another X client destroyed (XDestroyWindow, as
/// "xdotool windowclose" does), as the window manager's close button would: Qt's xcb platform takes no notice of such
/// an end, and the program would run on without a window anybody could reach. Closing the main window ends the
/// program the usual way, with its saves. Watches the application's native events while it exists; does nothing on
/// other platforms.
class DestroyedWindowCloser final : public QAbstractNativeEventFilter
{
public:
    DestroyedWindowCloser();
    ~DestroyedWindowCloser() override;

    DestroyedWindowCloser(const DestroyedWindowCloser &) = delete;
    DestroyedWindowCloser &operator=(const DestroyedWindowCloser &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};

} // namespace tolvek::runner
