#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace tolvek {
class Scheduler;
}

namespace tolvek::test {

/// A scripted HTTP/1.1 server on a loopback address for tests: each path answers with a fixed or computed reply
/// (any method, PROPFIND included), and every request is logged. Replies can come in timed pieces, stop after
/// their headers or in the middle of the body, run endlessly, serve byte ranges of a file and redirect.
class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                    ///< path with query, as sent
        QMap<QByteArray, QByteArray> headers; ///< names in lower case
        QByteArray body = {};

        QUrl url() const { return QUrl(QString::fromUtf8(target)); }
    };

    /// Bytes of a body written only `afterMs` after the bytes before them have been handed to the socket.
    struct Piece
    {
        qint64 afterMs = 0;
        QByteArray bytes;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body = {};
        QList<QPair<QByteArray, QByteArray>> headers = {};
        int delayMs = 0;     ///< wait before answering
        bool hangUp = false; ///< close the connection without answering
        /// The body is sent this many times in a row, each copy only once the previous one has left, so that
        /// a huge reply costs the server the memory of one copy.
        int repeat = 1;
        /// The body goes out a byte at a time, this long apart: a server that keeps a reply alive for ages.
        int trickleMs = 0;
        /// Sent after the body, each after its pause; "Content-Length" counts them.
        QList<Piece> pieces = {};
        /// Only the headers are sent; the connection then stays open and silent until the client leaves.
        bool silentAfterHeaders = false;
        /// The connection is closed once this many bytes of the announced body have been sent; -1 sends it all.
        qint64 closeAfterBytes = -1;
        /// An endless body instead of `body`: asked for its next bytes whenever the previous ones have left, with
        /// no length announced, until the client closes the connection.
        std::function<QByteArray()> endless = {};
        /// Instead of a reply: the connection is handed to this after its request, and answered from there (by a
        /// `LiveStreamServer`, for one). The server reads nothing more from it.
        std::function<void(class QTcpSocket *)> handOver = {};
    };

    using Handler = std::function<Reply(const Request &)>;

    /// Whether a file's replies honour a "Range" header.
    enum class Ranges { honoured, ignored };

    explicit HttpTestServer(QObject *parent = nullptr);

    /// Starts listening on 127.0.0.1, port `port`, by default a free one; false when that fails.
    bool start(quint16 port = 0);
    /// Starts listening on `address`, which must be a loopback address (127.0.0.0/8 or ::1: code that tells hosts
    /// apart sees 127.0.0.2 as another host than 127.0.0.1); any other address fails the test and the start.
    bool start(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    /// "http://127.0.0.1:<port>", with the address the server listens on.
    QString baseUrl() const;

    /// The pauses of replies and pieces run on `scheduler` (by default the event loop's timers), so that a test
    /// with a fake scheduler moves them on without waiting.
    void setScheduler(Scheduler &scheduler) { m_scheduler = &scheduler; }

    /// Answers requests whose path (without query) equals `path`.
    void on(const QByteArray &path, Reply reply);
    void on(const QByteArray &path, Handler handler);
    /// Answers every request that no path matches (default: 404).
    void fallback(Handler handler);

    /// Serves `content` at `path` as `fileReply` does, with `headers` added to every reply.
    void onFile(const QByteArray &path, QByteArray content, Ranges ranges,
                QList<QPair<QByteArray, QByteArray>> headers = {});
    /// The reply of a file server holding `content`: with `Ranges::honoured` a request with "Range: bytes=a-b"
    /// ("a-" to the end, "-n" the last n bytes) gets 206 with "Content-Range: bytes a-b/<size>" and a range that
    /// starts beyond the end gets 416 with "Content-Range: bytes */<size>"; otherwise, and for a "Range" that is
    /// not one such range, 200 with the whole content.
    static Reply fileReply(const Request &request, const QByteArray &content, Ranges ranges);

    /// `path` redirects with `status` to "<path>/2", that one to "<path>/3" and so on: after `hops` redirects the
    /// client is sent to `target` (a path of this server or a whole address).
    void redirectChain(const QByteArray &path, int hops, const QByteArray &target, int status = 302);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    /// A loopback port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    void serve(class QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QMap<QByteArray, Handler> m_handlers;
    Handler m_fallback;
    QList<Request> m_requests;
    Scheduler *m_scheduler;
};

} // namespace tolvek::test
