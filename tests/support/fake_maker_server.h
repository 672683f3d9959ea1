#pragma once

#include "support/maker_server_loopback.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek::test {

/// The maker's server as the clients of the sync vault meet it: "/sync.php" on `MakerServerLoopback`, so
/// requests pass the real trust check of the maker's clients. It keeps one record per vault id and stores an
/// upload only when its "rev" is the stored one. Every request must carry the application token and the JSON
/// content type; one without them fails the test and is answered 403. The knobs change the answers.
/// "/meineip.php" answers the public-address check, which must come without the application token.
/// "/pair.php" relays pairing blobs: do=put keeps the blob under its code, do=take hands it out.
/// "/chat.php" keeps the support conversations by account key; its support side holds an X25519 key of its own,
/// reads what customers sealed for it and seals its replies for the customer's key. "/support.php" is that
/// support side as a supporter signs in to it: it lists the conversations, delivers them as plain text and seals
/// the supporter's answers for the customer. "/attach.php" knows the
/// provider codes. "/remote.php" gives session codes and hands out remote-help commands sealed by the support side.
/// "/fernconfig.php" registers boxes and hands out remote configurations until they are acknowledged; "/bk/<name>.json"
/// serves the mailboxes. "/report.php" takes reports, and with do=keys publishes the report keys it holds.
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

    // --- "/chat.php" and "/attach.php" ---
    /// One message as the server stores it.
    struct ChatEintrag
    {
        qint64 id = 0;
        QString sender; ///< "supporter" or "customer"
        QString body;
        QString kCust;
        QString kSupp;
        QString audio;
        qint64 at = 0;
        QString name;
        /// A support reply's text as the supporter wrote it.
        QString klartext;
    };
    /// The conversations by account key.
    QMap<QString, QList<ChatEintrag>> chats;
    /// The unread count the server answers, by account key.
    QMap<QString, int> unread;
    /// When not empty, the body of every unread answer.
    QByteArray unreadAnswer;
    /// When not empty, the body of every message list.
    QByteArray chatListAnswer;
    /// The support side has no key for this provider: key exchanges are answered with an empty one.
    bool ohneSupportSchluessel = false;
    /// The customers' public keys from their key exchanges, by account key.
    QMap<QString, QString> kundenSchluessel;
    /// Provider codes and the names the server gives for them.
    QMap<QString, QString> resellerCodes;

    // --- "/support.php", the supporter side ---
    /// The one supporter account: with a salt the server offers scheme 2 and takes only the proof; with a code it
    /// asks for that one-time code.
    QString supporterUser = QStringLiteral("anna");
    QString supporterPasswort = QStringLiteral("geheim");
    QString supporterSalt;
    QString supporterOtp;
    /// The token a sign-in gives (empty: an answer without one).
    QString supporterToken = QStringLiteral("tok-5f2c");
    /// When not empty, the body of every salt answer.
    QByteArray saltAnswer;
    /// Sign-ins are answered with this status and {"error": loginFehler} when it is not 200.
    int loginStatus = 200;
    QString loginFehler;
    /// When not empty, the body of every thread list.
    QByteArray threadListAnswer;
    /// The lines' expiry (Unix seconds) by account key, for the thread list.
    QMap<QString, qint64> ablauf;

    // --- "/remote.php" ---
    /// The session is active: polls say so, and a cancellation ends it.
    bool remoteAktiv = false;
    /// The commands every poll hands out until they are acknowledged, each a JSON object (`fernBefehl` seals one).
    QList<QByteArray> remoteBefehle;
    /// The acknowledgements received: command id and `ok`.
    QList<std::pair<qint64, bool>> remoteAcks;
    /// When not empty, the body of every code answer; else each code request gets a new six-character code.
    QByteArray remoteCodeAnswer;
    /// Polls (only they) are answered this much later.
    int remotePollDelayMs = 0;
    /// A command with the id `id` as support sends it: `befehl` sealed for the device key `geraetePub` (base64).
    static QByteArray fernBefehl(qint64 id, const QString &geraetePub, const QByteArray &befehl);

    // --- "/fernconfig.php" and "/bk/" ---
    /// The number every registration gets.
    QString fernBoxNr = QStringLiteral("48213907");
    /// Registrations are answered 409 "pub_locked" (with the number).
    bool fernGesperrt = false;
    /// The configurations every poll hands out until they are acknowledged, each a JSON object (`fernKonfig`).
    QList<QByteArray> fernKonfigs;
    /// The mailbox name polls give; none when empty.
    QString fernBk;
    struct FernQuittung
    {
        qint64 id = 0;
        bool ok = false;
        QString grund;
    };
    /// The acknowledgements received, in order.
    QList<FernQuittung> fernQuittungen;
    /// The bodies of the mailbox files by name; any other name is answered 404.
    QMap<QString, QByteArray> briefkaesten;
    /// The public half of the first test key of RFC 8032: the configuration authority that `fernKonfig` signs as.
    static QByteArray fernAutoritaet();
    /// A configuration with the id `id` for `device`, issued at `issuedAt`: `inhalt` sealed for the device key
    /// `geraetePub` (base64) and signed by `fernAutoritaet`.
    static QByteArray fernKonfig(qint64 id, const QString &device, qint64 issuedAt, const QString &geraetePub,
                                 const QByteArray &inhalt);

    // --- "/report.php" ---
    /// How many report keys the server holds and publishes (an empty list with none).
    int berichtSchluessel = 0;
    /// When not empty, the body of every key answer.
    QByteArray berichtKeysAnswer;
    /// Reports are answered with this status and body.
    int berichtStatus = 200;
    QByteArray berichtAnswer = R"({"ok":true})";
    /// The published report keys (base64), in order.
    QStringList berichtPubs() const;
    /// What the server reads of the sealed field `feld` ("body", "log") of the report `body`: opened with the first
    /// of its keys the report was sealed for; none when it is missing or does not open.
    std::optional<QByteArray> berichtLiest(const QByteArray &body, const char *feld) const;

    /// The support side's public key (base64).
    QString supportPub() const;
    /// What the support side reads of a stored message (`audio`: its attachment), or none when it does not open.
    std::optional<QByteArray> supportLiest(const ChatEintrag &eintrag, bool audio = false) const;
    /// Adds a reply of the support side to the conversation `key`, sealed for the key of the customer's last key
    /// exchange (with `audio` as its sealed attachment when not empty); its id.
    qint64 antworten(const QString &key, const QString &text, const QByteArray &audio = {});

private:
    HttpTestServer::Reply chat(const HttpTestServer::Request &request);
    HttpTestServer::Reply attach(const HttpTestServer::Request &request);
    bool kopfOk(const HttpTestServer::Request &request) const;
    HttpTestServer::Reply sync(const HttpTestServer::Request &request);
    HttpTestServer::Reply pair(const HttpTestServer::Request &request);
    HttpTestServer::Reply remote(const HttpTestServer::Request &request);
    HttpTestServer::Reply fernConfig(const HttpTestServer::Request &request);
    HttpTestServer::Reply support(const HttpTestServer::Request &request);
    HttpTestServer::Reply report(const HttpTestServer::Request &request);
    /// A stored message as the supporter reads it.
    QString klartext(const ChatEintrag &eintrag) const;

    MakerServerLoopback m_loopback;
    QByteArray m_supportSaat;
    QList<QByteArray> m_berichtSaaten;
    qint64 m_naechsteId = 1;
    int m_remoteCodes = 0;
};

} // namespace tolvek::test
