#pragma once

#include "support/maker_server_loopback.h"

#include <QMap>
#include <QString>

namespace tolvek::test {

/// The maker's server as the clients of the sync vault meet it: "/sync.php" on `MakerServerLoopback`, so
/// requests pass the real trust check of the maker's clients. It keeps one record per vault id and stores an
/// upload only when its "rev" is the stored one. Every request must carry the application token and the JSON
/// content type; one without them fails the test and is answered 403. The knobs change the answers.
/// "/meineip.php" answers the public-address check, which must come without the application token.
/// "/pair.php" relays pairing blobs: do=put keeps the blob under its code, do=take hands it out.
class FakeMakerServer
{
public:
    struct Vault
    {
        qint64 rev = 0;
        QString blob;
        qint64 updatedAt = 0; ///< as the upload sent it
    };

    enum class Stale { never, once, always };

    /// Starts the loopback server; false when a port could not be opened.
    bool start();
    /// "https://127.0.0.1:<port>", the address to give the clients.
    QString baseUrl() const { return m_loopback.front.baseUrl(); }
    /// The test root that certifies the server.
    const QSslCertificate &ca() const { return m_loopback.certs.ca; }
    const QList<HttpTestServer::Request> &requests() const { return m_loopback.server.requests(); }
    /// Requests to `path` (without query) with `method`.
    QList<HttpTestServer::Request> requestsTo(const QByteArray &path, const QByteArray &method) const;

    /// The stored vaults by id.
    QMap<QString, Vault> vaults;

    // --- knobs of "/sync.php" ---
    /// Uploads answered {"stale":true} without storing: not at all, the next one only, or every one.
    Stale stale = Stale::never;
    /// Answers every request with this status (and an empty object) when it is not 200.
    int status = 200;
    /// Waits this long before answering (past a client's time-out).
    int delayMs = 0;
    /// Answers with a body that is not JSON.
    bool notJson = false;
    /// An upload with "rev" 0 is stored whatever the stored revision.
    bool revZeroAlwaysWrites = false;
    /// Stored uploads are answered {"ok":true}, without the new revision.
    bool storesWithoutRev = false;
    /// Every answer goes out a byte at a time, this long apart.
    int trickleMs = 0;

    // --- "/pair.php" ---
    /// The blobs put and not yet taken, by code.
    QMap<QString, QString> pairBlobs;
    /// A take hands a blob out only once unless this is set; then every take of the code gets it.
    bool pairTakeRepeatable = false;
    /// Puts are answered with this body (stored all the same) when it is not empty.
    QByteArray pairPutAnswer;

    // --- knobs of "/meineip.php" ---
    /// The status and body of the address answer.
    int meineIpStatus = 200;
    QByteArray meineIp = R"({"ip":"203.0.113.7"})";

private:
    HttpTestServer::Reply sync(const HttpTestServer::Request &request);
    HttpTestServer::Reply pair(const HttpTestServer::Request &request);

    MakerServerLoopback m_loopback;
};

} // namespace tolvek::test
