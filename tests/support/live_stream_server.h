#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace tolvek::test {

/// A live channel on loopback: every GET gets the transport stream `ts` at the pace of `seconds` of picture per
/// as many seconds (after a lead of two seconds), as a provider sends a live channel. The test can cut the
/// connections (a reset, and nothing listens until `restart`), end them cleanly (the stream ends, new requests are
/// still served), hold them back for a while and count them.
class LiveStreamServer : public QObject
{
    Q_OBJECT
public:
    LiveStreamServer(QByteArray ts, int seconds, QObject *parent = nullptr);
    ~LiveStreamServer() override;

    /// Listens on 127.0.0.1 (`port` 0: a free port, kept for `restart`); false when that fails.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;

    /// Resets every open connection and stops listening: the provider is gone.
    void cut();
    /// Listens again on the same port.
    bool restart();
    /// Ends every open connection in order after what was sent: the stream ends.
    void endCleanly();
    /// The open connections get nothing for `ms`, then go on at the stream's pace from where they stood: the
    /// provider falters and the player's lead runs out.
    void stocken(qint64 ms);

    int connections() const { return m_verbindungen; }
    int openConnections() const { return int(m_offen.size()); }
    /// The most connections that were open at one time.
    int mostOpenAtOnce() const { return m_hoechstens; }

private:
    struct Client
    {
        QTcpSocket *socket;
        QElapsedTimer seit;
        qsizetype gesendet = 0;
        bool antwortet = false;
        qint64 rueckstandMs = 0; ///< how far the connection fell behind the stream's clock
    };

    void verbunden();
    void senden();
    void loswerden(QTcpSocket *socket);

    const QByteArray m_ts;
    const double m_bytesProMs;
    QTcpServer m_server;
    quint16 m_port = 0;
    QTimer m_takt;
    QList<Client> m_offen;
    int m_verbindungen = 0;
    int m_hoechstens = 0;
};

} // namespace tolvek::test
