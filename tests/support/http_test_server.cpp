/*
 * Answers HTTP requests on a loopback socket from scripted handlers. Incoming bytes gather in one
 * buffer per connection until a whole request can be cut off its front; the request is logged, its
 * path picks a handler or the fallback, and the resulting reply goes to a `ReplyWriter` owned by
 * the socket. The writer sends the head first and then works through the body, driven by the
 * socket's bytesWritten signal and by timers on the scheduler. It all hangs on signals, so a test
 * gets answers only while its event loop runs.
 */
#include "support/http_test_server.h"

#include "core/utils/scheduler.h"
#include "support/loopback_only.h"

#include <QTcpSocket>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace tolvek::test {

namespace {

QByteArray reasonPhrase(int status)
{
    // clang-format off
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
    // clang-format on
}

// Parses one complete request from the front of `buffer`; false while more bytes are needed.
bool takeRequest(QByteArray &buffer, HttpTestServer::Request &request)
{
    // While bytes are missing the buffer stays untouched, and the head is parsed again from its
    // start when more arrive.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves the carriage return on the line; `trimmed` takes it off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    // The caller reuses one Request for several turns of its loop, so the headers of the one
    // before must go.
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // A line with no colon, or with nothing before it, is skipped; of a name sent twice the
        // last value stays.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Without this header the request counts as having no body. With the blank line found at 120
    // and a length of 30, 154 bytes must be there.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    // What follows stays in the buffer: it may be the start of the next request on this
    // connection.
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}

// Header names compare without regard to case, so a script's "content-type" also keeps `head` from
// adding its own "Content-Type".
bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&name](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Writes one reply to its connection: the headers, then the body as the reply asks for it (at once or trickled,
// copies, pieces after their pauses or an endless feed), cut where it asks. It lives as long as its connection.
class ReplyWriter : public QObject
{
public:
    // The first copy of the body goes out here, so a `repeat` of 3 leaves two for `pump`; 0 or
    // less counts as 1, as it does in `head`.
    ReplyWriter(QTcpSocket *socket, HttpTestServer::Reply reply, bool headOnly, Scheduler &scheduler)
        : QObject(socket), m_socket(socket), m_reply(std::move(reply)), m_scheduler(scheduler),
          m_copiesLeft(std::max(m_reply.repeat, 1) - 1)
    {
        m_socket->write(head());
        // The head still announces the full length, but with `m_done` set and no signal connected
        // no body byte follows.
        if (headOnly || m_reply.silentAfterHeaders) {
            m_done = true;
            return;
        }
        connect(m_socket, &QTcpSocket::bytesWritten, this, &ReplyWriter::pump);
        // A trickled body is left to `pump`, which sends it byte by byte from the start.
        if (m_reply.trickleMs <= 0)
            send(m_reply.endless ? m_reply.endless() : m_reply.body);
        pump();
    }

private:
    // Copies and endless bytes follow once the socket has handed on what it holds, so that the server never
    // holds more than one copy; a piece follows its pause.
    void pump()
    {
        // bytesWritten also arrives during a pause; without `m_waiting` it would start a second
        // timer for the same byte or piece.
        if (m_done || m_waiting)
            return;
        if (m_reply.trickleMs > 0 && m_trickled < m_reply.body.size()) {
            m_waiting = true;
            m_scheduler.nachMs(m_reply.trickleMs, this, [this] {
                m_waiting = false;
                send(m_reply.body.mid(m_trickled++, 1));
                pump();
            });
            return;
        }
        // An endless reply ends in this branch, so copies and pieces do not come into play. The
        // write causes the next bytesWritten, which asks for more.
        if (m_reply.endless) {
            if (m_socket->bytesToWrite() == 0)
                send(m_reply.endless());
            return;
        }
        if (m_copiesLeft > 0) {
            // One copy is queued per call, once no more than a copy's worth is unsent; the
            // bytesWritten it causes brings `pump` back for the next.
            if (m_socket->bytesToWrite() <= m_reply.body.size()) {
                --m_copiesLeft;
                send(m_reply.body);
            }
            return;
        }
        if (m_nextPiece >= m_reply.pieces.size()) {
            m_done = true;
            return;
        }
        // The pause of a piece starts here, right after the bytes before it were given to the
        // socket. Pauses therefore add up: two pieces of 200 ms each leave at 200 and 400.
        m_waiting = true;
        m_scheduler.nachMs(m_reply.pieces[m_nextPiece].afterMs, this, [this] {
            m_waiting = false;
            send(m_reply.pieces[m_nextPiece++].bytes);
            pump();
        });
    }

    // Body bytes pass through here to be counted against `closeAfterBytes`; the head is written
    // directly and does not count. With a cut at 400 and a body of 1000, 400 bytes are written and
    // the connection closes. A cut equal to the whole length closes it too, and a cut of 0 closes
    // it right after the head.
    void send(const QByteArray &bytes)
    {
        if (m_done)
            return;
        const qint64 cut = m_reply.closeAfterBytes;
        if (cut >= 0 && m_sent + bytes.size() >= cut) {
            m_socket->write(bytes.left(cut - m_sent));
            // Set before closing, so that a bytesWritten or a timer still to come finds nothing
            // left to send. `disconnectFromHost` first lets the socket write what it holds.
            m_done = true;
            m_socket->disconnectFromHost();
            return;
        }
        m_sent += bytes.size();
        m_socket->write(bytes);
    }

    QByteArray head() const
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' ' + reasonPhrase(m_reply.status) + "\r\n";
        for (const auto &[name, value] : m_reply.headers)
            out += name + ": " + value + "\r\n";
        if (!hasHeader(m_reply.headers, "content-type"))
            out += "Content-Type: text/plain\r\n";
        // With no length announced, the client can tell the end of the body only by the closing of
        // the connection.
        if (m_reply.endless) {
            out += "Connection: close\r\n";
        } else if (!hasHeader(m_reply.headers, "content-length")) {
            // A body of 4 bytes repeated 3 times with pieces of 4 and 5 bytes makes 21. A
            // "Content-Length" in the reply's own headers wins, so a script can announce a length
            // that differs from what is sent.
            qint64 length = m_reply.body.size() * qint64(std::max(m_reply.repeat, 1));
            for (const HttpTestServer::Piece &piece : m_reply.pieces)
                length += piece.bytes.size();
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        return out + "\r\n";
    }

    QTcpSocket *m_socket;
    const HttpTestServer::Reply m_reply;
    Scheduler &m_scheduler;
    int m_copiesLeft;
    qsizetype m_nextPiece = 0;
    qsizetype m_trickled = 0;
    // Body bytes handed to the socket so far, without the head.
    qint64 m_sent = 0;
    bool m_waiting = false;
    // On a connection kept open, finished writers stay until the socket goes; this makes them
    // ignore the bytesWritten of later replies.
    bool m_done = false;
};

// A "Range" header of one range of `size` bytes as first and last byte; none when there is no such range.
std::optional<std::pair<qint64, qint64>> oneRange(const QByteArray &header, qint64 size)
{
    if (!header.startsWith("bytes=") || header.contains(','))
        return std::nullopt;
    const QByteArray spec = header.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool firstOk = true;
    bool lastOk = true;
    const QByteArray first = spec.left(dash).trimmed();
    const QByteArray last = spec.mid(dash + 1).trimmed();
    // "-10" of 1000 bytes gives 990 to 999, and "-5000" the whole file from 0. A lone "-" fails to
    // parse and counts as no range.
    if (first.isEmpty()) {
        const qint64 suffix = last.toLongLong(&lastOk);
        if (!lastOk || suffix < 0)
            return std::nullopt;
        // The last 0 bytes are no bytes: a range that begins at the end.
        return std::pair{suffix == 0 ? size : std::max<qint64>(size - suffix, 0), size - 1};
    }
    const qint64 from = first.toLongLong(&firstOk);
    const qint64 to = last.isEmpty() ? std::numeric_limits<qint64>::max() : last.toLongLong(&lastOk);
    if (!firstOk || !lastOk || from < 0 || to < from)
        return std::nullopt;
    // The end is clamped but the start is not: "990-5000" of 1000 bytes gives 990 to 999, while
    // "1000-" gives 1000 to 999, which `fileReply` recognises by its start.
    return std::pair{from, std::min(to, size - 1)};
}

} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent), m_scheduler(&Scheduler::system())
{
    m_fallback = [](const Request &) { return Reply{404, "not found", {}, 0, false}; };
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

bool HttpTestServer::start(quint16 port)
{
    return start(QHostAddress(QHostAddress::LocalHost), port);
}

bool HttpTestServer::start(const QHostAddress &address, quint16 port)
{
    return listenOnLoopback(m_server, address, port);
}

QString HttpTestServer::baseUrl() const
{
    return listeningUrl(m_server, QStringLiteral("http"));
}

void HttpTestServer::on(const QByteArray &path, Reply reply)
{
    // A path registered again replaces its earlier handler.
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

void HttpTestServer::onFile(const QByteArray &path, QByteArray content, Ranges ranges,
                            QList<QPair<QByteArray, QByteArray>> headers)
{
    on(path, [content = std::move(content), ranges, headers = std::move(headers)](const Request &request) {
        Reply reply = fileReply(request, content, ranges);
        reply.headers += headers;
        return reply;
    });
}

HttpTestServer::Reply HttpTestServer::fileReply(const Request &request, const QByteArray &content, Ranges ranges)
{
    const qint64 size = content.size();
    const QByteArray sizeText = QByteArray::number(size);
    if (ranges == Ranges::ignored || !request.headers.contains("range"))
        return Reply{200, content, {}};
    const auto range = oneRange(request.headers.value("range"), size);
    if (!range)
        return Reply{200, content, {{"Accept-Ranges", "bytes"}}};
    const auto [from, to] = *range;
    // For an empty file this holds for whatever range parsed, so it answers 416 even to
    // "bytes=0-".
    if (from >= size)
        return Reply{416, {}, {{"Content-Range", "bytes */" + sizeText}}};
    return Reply{
        206,
        content.mid(from, to - from + 1),
        {{"Accept-Ranges", "bytes"},
         {"Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + sizeText}}};
}

void HttpTestServer::redirectChain(const QByteArray &path, int hops, const QByteArray &target, int status)
{
    // The first hop is the bare path and the numbering starts at 2. Three hops from "/a" make "/a"
    // to "/a/2", "/a/2" to "/a/3" and "/a/3" to the target.
    auto hop = [&path](int n) { return n == 1 ? path : path + '/' + QByteArray::number(n); };
    for (int n = 1; n <= hops; ++n)
        on(hop(n), Reply{status, {}, {{"Location", n == hops ? target : hop(n + 1)}}});
}

quint16 HttpTestServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free one. Nothing reserves it after the close, so ask for it
    // shortly before use.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        // Deleting the socket also deletes its writers, which are its children.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            Request request;
            // One readyRead can bring half a request or several, hence the loop and the buffer
            // that outlives the call.
            while (takeRequest(*buffer, request)) {
                // Logged before it is served, so a handler already finds its own request in
                // `requests`.
                m_requests.append(request);
                serve(socket, request);
            }
        });
    }
}

void HttpTestServer::serve(QTcpSocket *socket, const Request &request)
{
    const QByteArray path =
        request.target.left(request.target.indexOf('?') >= 0 ? request.target.indexOf('?') : request.target.size());
    // `contains` comes first because `operator[]` would insert an empty handler for an unknown
    // path.
    const Handler &handler = m_handlers.contains(path) ? m_handlers[path] : m_fallback;
    const Reply reply = handler(request);
    if (reply.handOver) {
        // This drops the server's readyRead connection, so the new holder gets the bytes. The
        // deletion on disconnect stays, since its receiver is the socket itself.
        socket->disconnect(this);
        reply.handOver(socket);
        return;
    }
    const bool headOnly = request.method == "HEAD";
    Scheduler *scheduler = m_scheduler;
    // Captures by value, because with a delay it runs after this call has returned. A hang-up
    // waits for the delay as well.
    auto answer = [socket, reply, headOnly, scheduler] {
        if (reply.hangUp)
            socket->abort();
        else
            new ReplyWriter(socket, reply, headOnly, *scheduler);
    };
    if (reply.delayMs > 0)
        scheduler->nachMs(reply.delayMs, socket, answer);
    else
        answer();
}

} // namespace tolvek::test
