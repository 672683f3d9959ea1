#include "support/live_stream_server.h"

#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace tolvek::test {

namespace {

constexpr qint64 kVorlaufMs = 2'000;
constexpr int kTaktMs = 40;

} // namespace

LiveStreamServer::LiveStreamServer(QByteArray ts, int seconds, QObject *parent)
    : QObject(parent), m_ts(std::move(ts)), m_bytesProMs(double(m_ts.size()) / (std::max(seconds, 1) * 1000.0))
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
        ++m_verbindungen;
        Client c{socket, {}};
        c.seit.start();
        m_offen.append(c);
        m_hoechstens = std::max(m_hoechstens, int(m_offen.size()));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            for (Client &k : m_offen) {
                if (k.socket != socket || k.antwortet)
                    continue;
                if (!socket->peek(8192).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                k.antwortet = true;
                k.seit.restart();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { loswerden(socket); });
    }
}

void LiveStreamServer::senden()
{
    for (Client &c : m_offen) {
        if (!c.antwortet)
            continue;
        const qsizetype bis = std::min<qsizetype>(
            m_ts.size(), qsizetype((c.seit.elapsed() - c.rueckstandMs + kVorlaufMs) * m_bytesProMs));
        if (bis > c.gesendet) {
            c.socket->write(m_ts.constData() + c.gesendet, bis - c.gesendet);
            c.gesendet = bis;
        }
    }
}

void LiveStreamServer::loswerden(QTcpSocket *socket)
{
    m_offen.removeIf([socket](const Client &c) { return c.socket == socket; });
    socket->deleteLater();
}

} // namespace tolvek::test
