#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace tolvek {

class CancelToken;
struct HttpAntwort;

/// The one taxonomy of HTTP failures of the program.
enum class HttpFehlerArt {
    verbindung,         ///< the connection could not be made or broke (refused, unreachable, reset)
    verbindungsTimeout, ///< no connection within the connect time-out
    empfangsTimeout,    ///< the server stopped sending within the receive time-out
    status,             ///< an HTTP status outside 200–299
    abgebrochen,        ///< cancelled, e.g. refused by a request gate
    sonstiges,          ///< anything else (TLS, body too large, bad address)
};

using HttpHeader = QPair<QByteArray, QByteArray>;

/// One request. `baseUrl` and `path` are kept apart so that hooks can move the request to another
/// server; a `path` that is a full address ignores the base.
struct HttpRequest
{
    QString baseUrl;
    QString path;
    QUrlQuery query;
    QByteArray method = "GET";
    QByteArray body;
    QList<HttpHeader> headers;
    /// Values that travel with the request when it is sent again (e.g. repeat counters).
    QVariantMap extra;
    std::optional<int> connectTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    /// The longest the whole request may take, however steadily the server keeps sending; none: the client's
    /// deadline, if it has one.
    std::optional<int> deadlineMs;
    /// Bodies up to this size are taken unless the caller sets its own cap.
    static constexpr qint64 kDefaultMaxBodyBytes = 16ll * 1024 * 1024;

    /// Largest body the caller accepts; a longer one is a failure. There is no request without a cap: callers
    /// that expect more (playlists, installers) raise it deliberately, those that expect little lower it.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    /// Receives the body chunk by chunk instead of `body` (downloads that must not fill the memory). Only the body
    /// of a reply with a status of 200–299 that `beiKopf` accepted reaches it; as every reply, it is read through a
    /// bounded buffer (`kLesePuffer`), so a slow target holds the connection back instead of filling the memory.
    QIODevice *ziel = nullptr;
    /// What a reply may hold that has not been read yet.
    static constexpr qint64 kLesePuffer = 2ll * 1024 * 1024;
    /// Sees the status and headers of a reply for `ziel` (a reply without body) before its first body byte is
    /// written, e.g. to open the target file only for a usable reply; false ends the transfer as `abgebrochen`.
    std::function<bool(const HttpAntwort &kopf)> beiKopf = {};
    /// Ends the request, with the token's reason as the failure's message, when the token is cancelled.
    std::shared_ptr<CancelToken> abbruch = {};
    /// Called with the bytes received so far (with `ziel`: written into it, after every piece) and the total, -1
    /// while the total is unknown.
    std::function<void(qint64 received, qint64 total)> fortschritt = {};

    bool pathIsAbsolute() const;
    QUrl url() const;
};

struct HttpFehler
{
    HttpFehlerArt art = HttpFehlerArt::sonstiges;
    QString message;
    int status = 0; ///< for `status`
    /// The host of the request's address, lower-case; empty when the address has none. It tells whom a failure
    /// concerns without the address itself, whose path and query may hold credentials.
    QString host = {};

    /// The message of a body longer than the request's cap; nothing of it was read, its headers were kept.
    static inline const QString kZuGross = QStringLiteral("Antwort zu gross");
    bool zuGross() const { return art == HttpFehlerArt::sonstiges && message == kZuGross; }
    /// The server answered (a status of 200–299) and the connection broke off in the body.
    bool abgerissen() const { return art == HttpFehlerArt::verbindung && status >= 200 && status <= 299; }
};

/// The outcome of a request: a reply with status and body, or a failure.
struct HttpAntwort
{
    int status = 0;
    QByteArray body;
    QList<HttpHeader> headers;
    std::optional<HttpFehler> fehler;

    bool ok() const { return !fehler.has_value(); }
    QByteArray header(const QByteArray &name) const;

    static HttpAntwort failed(HttpFehlerArt art, QString message, int status = 0);
};

} // namespace tolvek
