#pragma once

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace tolvek::test {

/// Tests contact loopback only: 127.0.0.0/8 and ::1. These checks fail the running test on any other target; the
/// fakes check their listening address with them, and tests check the base addresses and probe targets they hand
/// to the code under test. A host name never passes, since it would be looked up.
bool expectLoopback(const QHostAddress &address);
bool expectLoopback(const QString &host);
bool expectLoopback(const QUrl &url);

/// Starts `server` listening on `address` (a free port when `port` is 0) once `expectLoopback` has passed it.
bool listenOnLoopback(QTcpServer &server, const QHostAddress &address, quint16 port);
/// "<scheme>://<address>:<port>" of a listening server, an IPv6 address in brackets.
QString listeningUrl(const QTcpServer &server, const QString &scheme);

/// The network of every test program (installed by its main()): a QtNetwork request or socket for a loopback
/// address goes straight there; one for any other host goes to a loopback port where nothing listens, so it fails
/// at once and no name is even looked up. Listening is left alone: the fakes keep themselves on loopback.
class LoopbackOnlyProxyFactory final : public QNetworkProxyFactory
{
public:
    LoopbackOnlyProxyFactory();
    ~LoopbackOnlyProxyFactory() override;
    LoopbackOnlyProxyFactory(const LoopbackOnlyProxyFactory &) = delete;
    LoopbackOnlyProxyFactory &operator=(const LoopbackOnlyProxyFactory &) = delete;

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    int m_closed = -1; ///< a socket bound to the closed port and never listening, so that no server gets that port
    quint16 m_closedPort = 0;
};

} // namespace tolvek::test
