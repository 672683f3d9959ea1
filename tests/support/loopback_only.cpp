/*
 * Keeps test traffic on loopback in two ways. The checks add a non-fatal test failure and return
 * false for other targets, with the URL and text forms narrowing down to the address form. The
 * proxy factory sends connections for other hosts to a local port that it holds for its whole
 * life.
 */
#include "support/loopback_only.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tolvek::test {

bool expectLoopback(const QHostAddress &address)
{
    if (address.isLoopback())
        return true;
    ADD_FAILURE() << "tests contact loopback only (127.0.0.0/8, ::1), not " << address.toString().toStdString();
    return false;
}

bool expectLoopback(const QString &host)
{
    // QUrl gives an IPv6 host without its brackets; a name gives no address and fails below.
    QHostAddress address;
    if (address.setAddress(host))
        return expectLoopback(address);
    ADD_FAILURE() << "tests contact loopback addresses only, never a name that is looked up: \"" << host.toStdString()
                  << '"';
    return false;
}

bool expectLoopback(const QUrl &url)
{
    return expectLoopback(url.host());
}

bool listenOnLoopback(QTcpServer &server, const QHostAddress &address, quint16 port)
{
    // The order matters: an address that fails the check never gets as far as `listen`.
    return expectLoopback(address) && server.listen(address, port);
}

QString listeningUrl(const QTcpServer &server, const QString &scheme)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(server.serverAddress().toString());
    url.setPort(server.serverPort());
    return url.toString();
}

LoopbackOnlyProxyFactory::LoopbackOnlyProxyFactory()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    m_closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port was left at 0, so `bind` picks a free one and `getsockname` has to read it back.
    // With no `listen` call, connections to it are refused.
    if (m_closed >= 0 && ::bind(m_closed, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(m_closed, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_closedPort = ntohs(address.sin_port);
    // Without a port of its own every request still fails: port 0 cannot be connected to.
}

LoopbackOnlyProxyFactory::~LoopbackOnlyProxyFactory()
{
    if (m_closed >= 0)
        ::close(m_closed);
}

QList<QNetworkProxy> LoopbackOnlyProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    // A host name does not parse as an address, so it is not loopback here and takes the proxy
    // below. An HTTP proxy is handed the name unresolved, which is why no lookup happens.
    if (query.queryType() == QNetworkProxyQuery::TcpServer || QHostAddress(query.peerHostName()).isLoopback())
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_closedPort)};
}

} // namespace tolvek::test
