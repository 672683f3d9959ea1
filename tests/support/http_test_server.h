#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace tolvek::test {

/// A scripted HTTP/1.1 server on 127.0.0.1 for tests: each path answers with a fixed or computed reply,
/// and every request is logged.
class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                    ///< path with query, as sent
        QMap<QByteArray, QByteArray> headers; ///< names in lower case
        QByteArray body;

        QUrl url() const { return QUrl(QString::fromUtf8(target)); }
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;     ///< wait before answering
        bool hangUp = false; ///< close the connection without answering
        /// The body is sent this many times in a row, each copy only once the previous one has left, so that
        /// a huge reply costs the server the memory of one copy.
        int repeat = 1;
        /// The body goes out a byte at a time, this long apart: a server that keeps a reply alive for ages.
        int trickleMs = 0;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);

    /// Starts listening on loopback port `port`, by default a free one; false when that fails.
    bool start(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;

    /// Answers requests whose path (without query) equals `path`.
    void on(const QByteArray &path, Reply reply);
    void on(const QByteArray &path, Handler handler);
    /// Answers every request that no path matches (default: 404).
    void fallback(Handler handler);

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
};

} // namespace tolvek::test
