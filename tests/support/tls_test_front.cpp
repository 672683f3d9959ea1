/*
 * Ends TLS for its clients and relays the plain bytes to a server on loopback and back. `start`
 * has to come before `baseUrl`, because the port is only known once it listens. Every client gets
 * a backend socket of its own, and signal handlers join the two.
 */
#include "support/tls_test_front.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace tolvek::test {

TlsTestFront::TlsTestFront(const QSslCertificate &certificate, const QSslKey &key, QObject *parent) : QObject(parent)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TlsTestFront::onConnection);
}

bool TlsTestFront::start(quint16 backendPort)
{
    m_backendPort = backendPort;
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TlsTestFront::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void TlsTestFront::onConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // As a child of `client`, this socket is deleted together with it once the client
        // disconnects.
        auto *backend = new QTcpSocket(client);
        // What the client sends before the backend is reached waits in the client's buffer.
        connect(backend, &QTcpSocket::connected, client, [client, backend] {
            connect(client, &QTcpSocket::readyRead, backend, [client, backend] { backend->write(client->readAll()); });
            // For bytes that came before the handler above was connected, `readyRead` may not fire
            // again.
            if (client->bytesAvailable() > 0)
                backend->write(client->readAll());
        });
        connect(backend, &QTcpSocket::readyRead, client, [client, backend] { client->write(backend->readAll()); });
        // Closes only after data still waiting to be written has gone out.
        connect(backend, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        backend->connectToHost(QHostAddress::LocalHost, m_backendPort);
    }
}

} // namespace tolvek::test
