/*
 * Turns each engine operation into one named call on the native channel. Starting reduces the
 * reply to its success flag, permission and connecting pass the whole reply on, and disconnecting
 * drops it.
 */
#include "core/vpn/vpn_engine.h"

#include "core/utils/detached_task.h"

#include <QVariantMap>

namespace tolvek {

QCoro::Task<bool> VpnEngine::starten()
{
    const MethodCallResult result = co_await m_kanal.invoke(QStringLiteral("initialize"));
    co_return result.ok;
}

QCoro::Task<MethodCallResult> VpnEngine::freigabe()
{
    return m_kanal.invoke(QStringLiteral("requestPermission"));
}

QCoro::Task<MethodCallResult> VpnEngine::verbinden(VpnVerbindung verbindung)
{
    // An absent credential travels as an invalid variant, so its key is still in the map.
    const auto optional = [](const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); };
    const QVariantMap argumente{
        {QStringLiteral("config"), verbindung.config},
        {QStringLiteral("name"), verbindung.name},
        {QStringLiteral("username"), optional(verbindung.username)},
        {QStringLiteral("password"), optional(verbindung.password)},
        {QStringLiteral("bypassPackages"), verbindung.umgehen},
        {QStringLiteral("certIsRequired"), verbindung.clientZertifikat},
    };
    return m_kanal.invoke(QStringLiteral("connect"), argumente);
}

void VpnEngine::trennen()
{
    // The channel is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would die with the lambda at the first suspension.
    startDetached([](MethodChannel kanal) -> QCoro::Task<> {
        (void)co_await kanal.invoke(QStringLiteral("disconnect"));
    }(m_kanal));
}

} // namespace tolvek
