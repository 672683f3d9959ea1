#include "end_on_lost_display.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace tolvek::runner {

namespace {

// Messages come from any thread.
std::atomic<QtMessageHandler> g_former{nullptr};
std::atomic<EndOnLostDisplay *> g_current{nullptr};
std::atomic<bool> g_ending{false};

bool connectionBroken()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The state Qt itself checks before it ends the process; reading it takes no lock. Asked of the library that Qt's
    // xcb platform loaded: the program links none of the display's libraries itself.
    using HasError = decltype(&xcb_connection_has_error);
    static const auto hasError = []() -> HasError {
        void *xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return xcb ? reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error")) : nullptr;
    }();
    return hasError && hasError(connection) != 0;
#else
    return false;
#endif
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (const QtMessageHandler former = g_former.load())
        former(type, context, text);
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    EndOnLostDisplay *current = g_current.load();
    const QCoreApplication *app = QCoreApplication::instance();
    // App's objects belong to the interface thread: another thread's warning leaves the end to Qt.
    if (!current || !app || QThread::currentThread() != app->thread() || !connectionBroken())
        return;
    // The saves' own warnings come back here.
    if (g_ending.exchange(true))
        return;
    if (current->handler)
        current->handler();
    std::exit(EndOnLostDisplay::kExitCode);
}

} // namespace

EndOnLostDisplay::EndOnLostDisplay()
{
    static const bool installed = [] {
        g_former.store(qInstallMessageHandler(&onMessage));
        return true;
    }();
    (void)installed;
    g_current.store(this);
}

EndOnLostDisplay::~EndOnLostDisplay()
{
    EndOnLostDisplay *self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

} // namespace tolvek::runner
