/*
 * Lets the application hold off the desktop's screen saver through the session bus. The handler
 * owns one inhibitor, shared by the calls of its channel: enabling obtains a cookie from the
 * service, disabling hands it back, and whether a cookie is held is the whole state.
 */
#include "plugins/plugins.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tolvek::runner {

namespace {

// Holds the screen-saver inhibition of the desktop session while the application asks for it.
class ScreenSaverInhibitor
{
public:
    bool enable()
    {
        // A second request would replace the cookie of the first, which then could no longer be
        // given back.
        if (m_cookie)
            return true;
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
        if (!saver.isValid())
            return false;
        const QDBusReply<uint> reply =
            saver.call(QStringLiteral("Inhibit"), QStringLiteral("Tolvek"), QStringLiteral("Wiedergabe"));
        // An error reply leaves no cookie, so isEnabled stays false and a later enable tries
        // again.
        if (!reply.isValid())
            return false;
        m_cookie = reply.value();
        return true;
    }

    void disable()
    {
        if (!m_cookie)
            return;
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
        if (saver.isValid())
            saver.call(QStringLiteral("UnInhibit"), *m_cookie);
        // Forgotten even when the service is gone, so that the next enable asks for a new one.
        m_cookie.reset();
    }

    bool enabled() const { return m_cookie.has_value(); }

private:
    // Optional, because 0 may be a cookie like any other number.
    std::optional<uint> m_cookie;
};

} // namespace

void registerKeepAwake(Registrar &registrar)
{
    auto inhibitor = std::make_shared<ScreenSaverInhibitor>();
    registrar.addMethodChannel(
        QString::fromLatin1(kKeepAwakeChannel),
        [inhibitor](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
            if (method == QLatin1String("enable"))
                return result->success(inhibitor->enable());
            if (method == QLatin1String("disable")) {
                inhibitor->disable();
                return result->success(true);
            }
            if (method == QLatin1String("isEnabled"))
                return result->success(inhibitor->enabled());
            result->notImplemented();
        });
}

} // namespace tolvek::runner
