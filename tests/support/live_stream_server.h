#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace tolvek::test {

/// How a `LiveStreamServer` sends each connection.
struct LiveSendung
{
    /// Stream sent at once when a connection begins, before the pace takes over (a provider's burst).
    qint64 vorlaufMs = 2'000;
    /// The stream starts over once it is through, for ever, its timestamps from the start again each time, as a
    /// looped clip on air; otherwise the connection goes silent after it.
    bool endlos = false;
    /// Each connection begins at an arbitrary TS packet of the stream (mid-GOP), as tuning into a running broadcast
    /// does. The packets come from a generator with a fixed seed: every run meets the same ones.
    bool mittendrin = false;

    /// A real-time source: endless, joined at an arbitrary packet, with `vorlaufMs` of burst (none unless told).
    static LiveSendung echtzeit(qint64 vorlaufMs = 0) { return {vorlaufMs, true, true}; }
};

/// A live channel on loopback: every GET gets the transport stream `ts` at the pace of `seconds` of picture per
/// as many seconds, as a provider sends a live channel; how it begins and ends is its `LiveSendung`'s. The test can cut
/// the connections (a reset, and nothing listens until `restart`), end them cleanly (the stream ends, new requests
/// are still served), hold them back for a while and count them.
class LiveStreamServer : public QObject
{
    Q_OBJECT
public:
    LiveStreamServer(QByteArray ts, int seconds, LiveSendung sendung = {}, QObject *parent = nullptr);
    ~LiveStreamServer() override;

    /// Listens on 127.0.0.1 (`port` 0: a free port, kept for `restart`); false when that fails.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;
    /// Answers on `socket`, whose request another server has read (`HttpTestServer::Reply::handOver`), as on a
    /// connection of its own.
    void annehmen(QTcpSocket *socket);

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
        qsizetype einstieg = 0; ///< where in the stream the connection began
        bool antwortet = false;
        qint64 rueckstandMs = 0; ///< how far the connection fell behind the stream's clock
    };

    void verbunden();
    Client &aufnehmen(QTcpSocket *socket);
    void antworten(Client &c);
    void senden();
    void loswerden(QTcpSocket *socket);

    const QByteArray m_ts;
    const double m_bytesProMs;
    const LiveSendung m_sendung;
    QRandomGenerator m_einstiege{7};
    QTcpServer m_server;
    quint16 m_port = 0;
    QTimer m_takt;
    QList<Client> m_offen;
    int m_verbindungen = 0;
    int m_hoechstens = 0;
};

} // namespace tolvek::test
