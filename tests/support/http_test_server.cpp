#include "support/http_test_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tolvek::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses one complete request from the front of `buffer`; false while more bytes are needed.
bool takeRequest(QByteArray &buffer, HttpTestServer::Request &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}

} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    m_fallback = [](const Request &) { return Reply{404, "not found", {}, 0, false}; };
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

bool HttpTestServer::start(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpTestServer::on(const QByteArray &path, Reply reply)
{
    m_handlers.insert(path, [reply](const Request &) { return reply; });
}

void HttpTestServer::on(const QByteArray &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void HttpTestServer::fallback(Handler handler)
{
    m_fallback = std::move(handler);
}

quint16 HttpTestServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            Request request;
            while (takeRequest(*buffer, request)) {
                m_requests.append(request);
                serve(socket, request);
            }
        });
    }
}

void HttpTestServer::serve(QTcpSocket *socket, const Request &request)
{
    const QByteArray path = request.target.left(request.target.indexOf('?') >= 0 ? request.target.indexOf('?')
                                                                                  : request.target.size());
    const Handler &handler = m_handlers.contains(path) ? m_handlers[path] : m_fallback;
    const Reply reply = handler(request);
    QPointer<QTcpSocket> guard(socket);
    auto answer = [guard, reply] {
        if (!guard)
            return;
        if (reply.hangUp) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        bool hasType = false;
        for (const auto &[name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
            hasType = hasType || name.toLower() == "content-type";
        }
        if (!hasType)
            out += "Content-Type: text/plain\r\n";
        const qint64 length = reply.body.size() * qint64(std::max(reply.repeat, 1));
        out += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        if (reply.trickleMs > 0) {
            guard->write(out);
            auto *tropfen = new QTimer(guard);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(tropfen, &QTimer::timeout, guard, [socket = guard.data(), tropfen, sent, reply] {
                if (*sent >= reply.body.size()) {
                    tropfen->deleteLater();
                    return;
                }
                socket->write(reply.body.mid((*sent)++, 1));
            });
            tropfen->start(reply.trickleMs);
            return;
        }
        out += reply.body;
        guard->write(out);
        if (reply.repeat > 1) {
            auto left = std::make_shared<int>(reply.repeat - 1);
            auto *feed = new QObject(guard);
            QObject::connect(guard, &QTcpSocket::bytesWritten, feed, [socket = guard.data(), feed, left, reply] {
                if (*left == 0 || socket->bytesToWrite() > reply.body.size())
                    return;
                socket->write(reply.body);
                if (--*left == 0)
                    feed->deleteLater();
            });
        }
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, answer);
    else
        answer();
}

} // namespace tolvek::test
