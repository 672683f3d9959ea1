/*
 * Serves one transport stream over HTTP to several connections at a steady pace. A connection
 * comes from the listening socket, where it waits for the end of its request header, or through
 * `annehmen` with the request already read. Both ways add an entry to `m_offen`, and the timer
 * tops up each answered entry to the byte its own clock has reached.
 */
#include "support/live_stream_server.h"

#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace tolvek::test {

namespace {

constexpr int kTaktMs = 40;
constexpr qsizetype kTsPaket = 188;

} // namespace

// The rate is taken from `m_ts`, since `ts` has been moved from by then, so `m_ts` must stay
// declared before `m_bytesProMs`. A stream of 1,000,000 bytes over 10 seconds gives 100 bytes per
// ms.
LiveStreamServer::LiveStreamServer(QByteArray ts, int seconds, LiveSendung sendung, QObject *parent)
    : QObject(parent), m_ts(std::move(ts)), m_bytesProMs(double(m_ts.size()) / (std::max(seconds, 1) * 1000.0)),
      m_sendung(sendung)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LiveStreamServer::verbunden);
    m_takt.setInterval(kTaktMs);
    connect(&m_takt, &QTimer::timeout, this, &LiveStreamServer::senden);
}

LiveStreamServer::~LiveStreamServer()
{
    cut();
}

bool LiveStreamServer::start(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    m_takt.start();
    return true;
}

QString LiveStreamServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool LiveStreamServer::restart()
{
    return start(m_port);
}

void LiveStreamServer::cut()
{
    m_server.close();
    for (const Client &c : std::as_const(m_offen)) {
        // No lingering: the close resets the connection, as a provider's process that dies leaves it.
        const linger sofort{1, 0};
        ::setsockopt(int(c.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
        // Comes before `abort()`, whose `disconnected` signal would otherwise have `loswerden`
        // change the list during this loop.
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    m_offen.clear();
}

void LiveStreamServer::endCleanly()
{
    const QList<Client> offen = m_offen;
    m_offen.clear();
    for (const Client &c : offen) {
        c.socket->disconnect(this);
        // Replaces the clean-up in `loswerden`, which was just disconnected. It is connected first
        // because a socket with nothing left to write can disconnect at once.
        connect(c.socket, &QTcpSocket::disconnected, c.socket, &QObject::deleteLater);
        c.socket->disconnectFromHost();
    }
}

void LiveStreamServer::stocken(qint64 ms)
{
    for (Client &c : m_offen)
        c.rueckstandMs += ms;
}

void LiveStreamServer::verbunden()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        aufnehmen(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            for (Client &k : m_offen) {
                if (k.socket != socket || k.antwortet)
                    continue;
                // Peeking leaves the bytes in the socket, so a header that arrives in pieces is
                // looked at whole on a later `readyRead`.
                if (!socket->peek(8192).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                antworten(k);
            }
        });
    }
}

void LiveStreamServer::annehmen(QTcpSocket *socket)
{
    // The connection is this server's now, whichever server goes first.
    socket->setParent(this);
    if (!m_takt.isActive())
        m_takt.start();
    antworten(aufnehmen(socket));
}

LiveStreamServer::Client &LiveStreamServer::aufnehmen(QTcpSocket *socket)
{
    ++m_verbindungen;
    Client c{socket, {}};
    c.seit.start();
    // Draws a packet number and not a byte, so the entry point stays on a packet boundary: packet
    // 3 starts at byte 564.
    if (m_sendung.mittendrin && m_ts.size() >= kTsPaket)
        c.einstieg = qsizetype(m_einstiege.bounded(quint64(m_ts.size() / kTsPaket))) * kTsPaket;
    m_offen.append(c);
    m_hoechstens = std::max(m_hoechstens, int(m_offen.size()));
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { loswerden(socket); });
    return m_offen.last();
}

void LiveStreamServer::antworten(Client &c)
{
    c.antwortet = true;
    // The clock starts over here, so the time spent waiting for the request does not count as
    // stream time.
    c.seit.restart();
    c.socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
}

void LiveStreamServer::senden()
{
    for (Client &c : m_offen) {
        if (!c.antwortet)
            continue;
        qsizetype bis = qsizetype((c.seit.elapsed() - c.rueckstandMs + m_sendung.vorlaufMs) * m_bytesProMs);
        // Subtracting the entry point stops the connection at the end of the stream, so the wrap
        // below never happens.
        if (!m_sendung.endlos)
            bis = std::min(bis, m_ts.size() - c.einstieg);
        // From where the connection stands in the stream, across its end to its start again when it loops.
        while (bis > c.gesendet) {
            // With 1000 bytes, entry at 800 and 500 due, this writes 200 bytes from 800, then 300
            // from 0. An empty stream has a rate of 0 and never reaches the modulo.
            const qsizetype stelle = (c.einstieg + c.gesendet) % m_ts.size();
            const qsizetype stueck = std::min(bis - c.gesendet, m_ts.size() - stelle);
            c.socket->write(m_ts.constData() + stelle, stueck);
            c.gesendet += stueck;
        }
    }
}

void LiveStreamServer::loswerden(QTcpSocket *socket)
{
    m_offen.removeIf([socket](const Client &c) { return c.socket == socket; });
    // Deferred, since this runs inside a signal of the same socket.
    socket->deleteLater();
}

} // namespace tolvek::test
