#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>

namespace tolvek::test {

/// TLS in front of a plain loopback test server, as a terminating proxy: it accepts TLS connections on a
/// port of its own with the given certificate and passes the bytes on to the server's port and back.
class TlsTestFront : public QObject
{
    Q_OBJECT
public:
    TlsTestFront(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);

    /// Starts listening on a free loopback port for the server on 127.0.0.1:`backendPort`; false on failure.
    bool start(quint16 backendPort);
    quint16 port() const { return m_server.serverPort(); }
    /// "https://127.0.0.1:<port>"
    QString baseUrl() const;

private:
    void onConnection();

    QSslServer m_server;
    quint16 m_backendPort = 0;
};

} // namespace tolvek::test
