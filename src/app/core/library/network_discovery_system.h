#pragma once

#include "core/library/network_discovery.h"

namespace tolvek {

/// Probes with a `QTcpSocket` to the address itself (never a name), closed as soon as it connects.
class TcpPortProber final : public PortProber
{
public:
    QCoro::Task<bool> probe(QString ip, int port, qint64 timeoutMs) override;
};

/// A discovery over the platform's interfaces, TCP connections and reverse lookups.
std::unique_ptr<NetworkDiscovery> makeSystemNetworkDiscovery(QObject *parent = nullptr);

} // namespace tolvek
