#pragma once

#include "core/utils/method_channel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvek {

enum class VpnStage;

/// What the engine gets for one connection.
struct VpnVerbindung
{
    /// The prepared configuration (`vpnVorbereiten`).
    QString config;
    QString name;
    /// None when empty.
    std::optional<QString> username;
    std::optional<QString> password;
    /// The applications that bypass the tunnel; always none here.
    QStringList umgehen;
    /// The accesses carry no client certificate of their own.
    bool clientZertifikat = false;
};

/// The VPN engine (an OpenVPN client) behind its native channel "qvn/vpn". No plug-in answers that channel on
/// this platform: every call comes back `notImplemented` and the engine counts as missing. A native engine must
/// check each configuration against an allow-list of client directives before it runs it, because
/// configurations reach the device through the sync vault.
class VpnEngine
{
public:
    virtual ~VpnEngine() = default;

    /// Creates and initialises the engine; false where the platform has none.
    virtual QCoro::Task<bool> starten();
    /// Whether the system lets the application run a VPN (value true) or has just asked the user (false).
    virtual QCoro::Task<MethodCallResult> freigabe();
    /// Hands a connection to the engine; resolves once the engine has accepted or refused it.
    virtual QCoro::Task<MethodCallResult> verbinden(VpnVerbindung verbindung);
    /// Tells the engine to disconnect, without waiting.
    virtual void trennen();

    /// Receives the engine's stage reports. The channel carries none on this platform.
    std::function<void(VpnStage)> beiStufe;

private:
    MethodChannel m_kanal{QStringLiteral("qvn/vpn")};
};

} // namespace tolvek
