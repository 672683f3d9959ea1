/*
 * Turns the open ports of a host into what it offers, its rank and a proposed address, and works
 * out which hosts a search has to try. Interface addresses are first grouped into subnets, and
 * these are then expanded into host addresses. The functions are pure: they work on text and port
 * sets and open no connection.
 */
#include "core/library/network_device.h"

namespace tolvek {

namespace {

QString prefixOf(const QString &ip)
{
    return ip.left(ip.lastIndexOf(QLatin1Char('.')));
}

} // namespace

bool NetworkDevice::hasWebdav() const
{
    return ports.contains(5005) || ports.contains(5006);
}

bool NetworkDevice::hasFtp() const
{
    return ports.contains(21);
}

bool NetworkDevice::hasShare() const
{
    return ports.contains(445) || ports.contains(139);
}

bool NetworkDevice::hasWeb() const
{
    return ports.contains(80) || ports.contains(443) || ports.contains(5000) || ports.contains(5001) ||
           ports.contains(8080);
}

bool NetworkDevice::readable() const
{
    return hasWebdav() || hasFtp();
}

int NetworkDevice::rank() const
{
    // A host with ports 445 and 5005 ranks 0, since readable is tested before the share; with 445
    // and 80 it ranks 1.
    return readable() ? 0 : hasShare() ? 1 : 2;
}

int NetworkDevice::lastOctet() const
{
    bool ok = false;
    const int value = ip.mid(ip.lastIndexOf(QLatin1Char('.')) + 1).toInt(&ok);
    return ok ? value : 0;
}

QString NetworkDevice::suggestedUrl() const
{
    // The first match wins, so the order is the preference: WebDAV, FTP, web ports, then the
    // share. A host with 80 and 445 is proposed as http, not smb.
    if (ports.contains(5005))
        return QStringLiteral("http://%1:5005/").arg(ip);
    if (ports.contains(5006))
        return QStringLiteral("https://%1:5006/").arg(ip);
    if (ports.contains(21))
        return QStringLiteral("ftp://%1/").arg(ip);
    if (ports.contains(5000))
        return QStringLiteral("http://%1:5000/").arg(ip);
    if (ports.contains(8080))
        return QStringLiteral("http://%1:8080/").arg(ip);
    if (ports.contains(80))
        return QStringLiteral("http://%1/").arg(ip);
    if (ports.contains(443))
        return QStringLiteral("https://%1/").arg(ip);
    if (ports.contains(445) || ports.contains(139))
        return QStringLiteral("smb://%1/").arg(ip);
    return QStringLiteral("http://%1/").arg(ip);
}

bool isPrivateV4(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    // IPv6 text such as fe80::1 has no four dotted parts and is refused here.
    if (parts.size() != 4)
        return false;
    bool firstOk = false;
    bool secondOk = false;
    const int first = parts[0].toInt(&firstOk);
    const int second = parts[1].toInt(&secondOk);
    if (!firstOk || !secondOk)
        return false;
    return first == 10 || (first == 192 && second == 168) || (first == 172 && second >= 16 && second <= 31);
}

QList<OwnSubnet> ownSubnets(const QStringList &addresses, const std::function<bool(const QString &)> &admit)
{
    QList<OwnSubnet> subnets;
    for (const QString &address : addresses) {
        if (!admit(address))
            continue;
        const QString prefix = prefixOf(address);
        auto known = std::find_if(subnets.begin(), subnets.end(),
                                  [&prefix](const OwnSubnet &subnet) { return subnet.prefix == prefix; });
        // A third prefix is dropped, but later addresses of the two known ones still join their
        // own set.
        if (known != subnets.end())
            known->own.insert(address);
        else if (subnets.size() < 2)
            subnets.append({prefix, {address}});
    }
    return subnets;
}

QStringList hostsToProbe(const QList<OwnSubnet> &subnets)
{
    QStringList hosts;
    // The numbers 0 and 255 are left out as the network and broadcast addresses of a /24.
    for (const OwnSubnet &subnet : subnets)
        for (int last = 1; last <= 254; ++last) {
            const QString host = subnet.prefix + QLatin1Char('.') + QString::number(last);
            if (!subnet.own.contains(host))
                hosts << host;
        }
    return hosts;
}

bool devicesInOrder(const NetworkDevice &a, const NetworkDevice &b)
{
    if (a.rank() != b.rank())
        return a.rank() < b.rank();
    // The prefixes compare as text, so 192.168.10 comes before 192.168.2.
    const int prefix = QString::compare(prefixOf(a.ip), prefixOf(b.ip));
    if (prefix != 0)
        return prefix < 0;
    return a.lastOctet() < b.lastOctet();
}

} // namespace tolvek
