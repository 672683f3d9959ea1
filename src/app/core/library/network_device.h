#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvek {

/// A host of the local network that answered on at least one of the probed ports, described by its open ports.
struct NetworkDevice
{
    QString ip;
    /// From the reverse lookup; plain text as the network gave it.
    std::optional<QString> name;
    QSet<int> ports;

    bool hasWebdav() const;
    bool hasFtp() const;
    bool hasShare() const;
    bool hasWeb() const;
    /// A source the library can read without a share client.
    bool readable() const;
    /// 0 readable, 1 a share, 2 anything else: the better proposals come first.
    int rank() const;
    /// The number after the last dot, 0 when it does not parse.
    int lastOctet() const;
    /// The address the source editor proposes for this host.
    QString suggestedUrl() const;
};

/// Whether `address` lies in 10/8, 172.16/12 or 192.168/16; the last two parts are not examined.
bool isPrivateV4(const QString &address);

/// A /24 network of the device and the device's own addresses in it.
struct OwnSubnet
{
    QString prefix; ///< the first three numbers, without the trailing dot
    QSet<QString> own;
};

/// The networks to search: every address that `admit` accepts, in the given order, cut to its /24 prefix; at most
/// two prefixes.
QList<OwnSubnet> ownSubnets(const QStringList &addresses, const std::function<bool(const QString &)> &admit);
/// prefix.1 to prefix.254 of every network, without the device's own addresses.
QStringList hostsToProbe(const QList<OwnSubnet> &subnets);
/// The order of the result: by rank, then by network prefix as text, then by the last number.
bool devicesInOrder(const NetworkDevice &a, const NetworkDevice &b);

} // namespace tolvek
