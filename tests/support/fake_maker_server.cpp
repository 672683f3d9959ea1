/*
 * Plays the maker's server for tests over HTTP on the loopback. `start` registers one handler per
 * path; each reads and changes members that the test sets beforehand and inspects afterwards. Most
 * handlers check the headers first, then a status forced by the test, then the method and body,
 * and last the action in the query's `do`. For chat, remote commands and device configurations the
 * file also holds the other side's cryptography, so tests can open what the application sealed and
 * hand it sealed content. Call `start` before anything that uses the support key, which is drawn
 * there.
 */
#include "support/fake_maker_server.h"

#include "core/config/build_values.h"
#include "core/crypto/crypto.h"
#include "core/support/supporter_anmeldung.h"
#include "core/utils/json_values.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <memory>

namespace tolvek::test {

namespace {

using Json = nlohmann::ordered_json;

// The delay stays 0 because the handlers registered in `start` set it on the finished reply.
HttpTestServer::Reply answer(const Json &body, int status = 200)
{
    return HttpTestServer::Reply{status, QByteArray::fromStdString(body.dump()), {}, 0, false};
}

// The support side's own reading of the chat's sealing: HKDF-SHA256 of the X25519 secret wraps the content key.
QByteArray wickel(const QByteArray &saat, const QByteArray &gegenueber)
{
    // Both ends reach the same key: X25519 gives one secret for (own seed, other's public key)
    // whichever side computes it. That is why `packung` and `oeffnen` can share this function.
    return crypto::hkdfSha256(crypto::x25519SharedSecret(saat, gegenueber), {}, "qvn-chat-v1", 32);
}

// Seals `klar` with the content key and returns base64 of nonce (12 bytes), ciphertext and tag
// (16). An empty text thus gives 28 bytes. If sealing fails the nonce stands alone, and `oeffnen`
// turns those 12 bytes down as too short.
QString box(const QByteArray &inhalt, const QByteArray &klar)
{
    const QByteArray nonce = crypto::randomBytes(12);
    return QString::fromLatin1((nonce + crypto::aesGcmSeal(inhalt, nonce, klar).value_or(QByteArray())).toBase64());
}

// Undoes `packung` and then `box`: the holder's seed unwraps the content key, and that key opens
// the sealed text. A wrong seed or changed bytes fail the GCM tag and give nullopt, not garbage.
std::optional<QByteArray> oeffnen(const QByteArray &saat, const QString &packung, const QString &versiegelt)
{
    const QByteArray p = QByteArray::fromBase64(packung.toLatin1());
    const QByteArray b = QByteArray::fromBase64(versiegelt.toLatin1());
    // The least sizes the cuts below need: 32 public key + 12 nonce + 16 tag = 60 for the wrapped
    // key, 12 + 16 = 28 for the box.
    if (p.size() < 60 || b.size() < 28)
        return std::nullopt;
    // Bytes 0 to 31 are the sender's one-time public key, 32 to 43 the nonce, and the rest from 44
    // is the wrapped key with its tag.
    const std::optional<QByteArray> inhalt = crypto::aesGcmOpen(wickel(saat, p.left(32)), p.mid(32, 12), p.mid(44));
    if (!inhalt)
        return std::nullopt;
    return crypto::aesGcmOpen(*inhalt, b.left(12), b.mid(12));
}

// The content key wrapped for the holder of the public key `kundePub` (base64), as the support side sends it.
QString packung(const QByteArray &inhalt, const QString &kundePub)
{
    const QByteArray kunde = QByteArray::fromBase64(kundePub.toLatin1());
    // A new key pair for each call. Its public half travels in front, so the receiver can derive
    // the wrapping key from that and its own seed; the private half is dropped here.
    const QByteArray ephemer = crypto::randomBytes(32);
    const QByteArray nonce = crypto::randomBytes(12);
    // With a content key of 32 bytes this is 32 + 12 + (32 + 16) = 92 bytes, the layout that
    // `oeffnen` cuts apart.
    const QByteArray gewickelt = crypto::x25519PublicKey(ephemer) + nonce +
                                 crypto::aesGcmSeal(wickel(ephemer, kunde), nonce, inhalt).value_or(QByteArray());
    return QString::fromLatin1(gewickelt.toBase64());
}

// The private half of the first test key of RFC 8032.
const QByteArray kAutoritaetSaat =
    QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

// Signs with the private key given as its raw 32-byte seed. Any OpenSSL failure gives an empty
// array instead of a signature, so the caller's result then carries an empty one.
QByteArray ed25519Signieren(const QByteArray &saat, const QByteArray &nachricht)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> schluessel(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(saat.data()),
                                     size_t(saat.size())),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signatur(64, '\0');
    size_t laenge = size_t(signatur.size());
    // Ed25519 does its own hashing, so the digest argument stays null and the message goes through
    // the one-shot call. `laenge` enters as the buffer's size, 64, which is exactly the length of
    // a signature.
    if (!schluessel || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, schluessel.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signatur.data()), &laenge,
                       reinterpret_cast<const unsigned char *>(nachricht.data()), size_t(nachricht.size())) != 1)
        return {};
    return signatur;
}

// Hashes the text as it is sent, so for a sealed value the base64 characters count, not the bytes
// they stand for. The result is lower-case hex.
QString hexSha256(const QString &text)
{
    return QString::fromLatin1(crypto::sha256(text.toUtf8()).toHex());
}

} // namespace

// Registers the routes once the loopback server runs; when that fails nothing is registered. The
// handlers keep `this`, so the object must stay in place while the server can call them.
bool FakeMakerServer::start()
{
    if (!m_loopback.start())
        return false;
    // The handler runs before the delay is set on its reply, so a write has taken effect even if
    // the client gives up waiting. The members are read at each request, so a test can change them
    // between two calls.
    m_loopback.server.on("/sync.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = sync(request);
        reply.delayMs = delayMs;
        reply.trickleMs = trickleMs;
        return reply;
    });
    m_loopback.server.on("/pair.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = pair(request);
        reply.delayMs = delayMs;
        return reply;
    });
    // A new seed at each start. `supportPub` and `supportLiest` depend on it, so a key fetched
    // before this point does not match messages sealed later.
    m_supportSaat = crypto::randomBytes(32);
    m_loopback.server.on("/chat.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = chat(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.on("/attach.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = attach(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.on("/support.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = support(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.on("/remote.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = remote(request);
        reply.delayMs = delayMs;
        // Long polling is imitated for this one action: its wait comes on top of the common delay,
        // while code, ack and cancel answer without it.
        if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("do")) == QLatin1String("poll"))
            reply.delayMs += remotePollDelayMs;
        return reply;
    });
    m_loopback.server.on("/fernconfig.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = fernConfig(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.on("/report.php", [this](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply = report(request);
        reply.delayMs = delayMs;
        return reply;
    });
    m_loopback.server.fallback([this](const HttpTestServer::Request &request) {
        const QString pfad = request.url().path();
        // For "/bk/abc.json" the cuts at both ends leave "abc", the name looked up in
        // `briefkaesten`.
        const QString name = pfad.mid(4).chopped(std::min<qsizetype>(5, pfad.size()));
        if (!pfad.startsWith(QLatin1String("/bk/")) || !pfad.endsWith(QLatin1String(".json")) ||
            !briefkaesten.contains(name))
            return HttpTestServer::Reply{404, "not found", {}, 0, false};
        return HttpTestServer::Reply{200, briefkaesten.value(name), {}, delayMs, false};
    });
    m_loopback.server.on("/meineip.php", [this](const HttpTestServer::Request &request) {
        // The token rule is turned round here: other handlers demand the application token, this
        // one fails the test when it is sent.
        EXPECT_FALSE(request.headers.contains("x-app-token")) << "the address check carries the application token";
        return HttpTestServer::Reply{meineIpStatus, meineIp, {}, delayMs, false};
    });
    return true;
}

// Compares the path without its query, so calls that differ in `do` come back together and the
// caller has to tell them apart. The order is that of `requests()`.
QList<HttpTestServer::Request> FakeMakerServer::requestsTo(const QByteArray &path, const QByteArray &method) const
{
    QList<HttpTestServer::Request> out;
    for (const HttpTestServer::Request &request : requests())
        if (request.method == method && request.url().path().toUtf8() == path)
            out.append(request);
    return out;
}

// Fails the running test as well as telling the handler to refuse, so a missing header shows up
// even where the application would swallow the 403. GET requests need the JSON type too.
bool FakeMakerServer::kopfOk(const HttpTestServer::Request &request) const
{
    const bool tokenOk = request.headers.value("x-app-token") == TOLVEK_APP_TOKEN;
    const bool typeOk = request.headers.value("content-type") == "application/json";
    EXPECT_TRUE(tokenOk && typeOk) << "a maker's-server request without the application token or JSON type: "
                                   << request.target.toStdString();
    return tokenOk && typeOk;
}

// Keeps the order of the seeds: `berichtLiest` uses the index of a public key to find its private
// half.
QStringList FakeMakerServer::berichtPubs() const
{
    QStringList pubs;
    for (const QByteArray &saat : m_berichtSaaten)
        pubs << QString::fromLatin1(crypto::x25519PublicKey(saat).toBase64());
    return pubs;
}

// Opens one sealed field of a report as its recipient would. Expected is an `enc` object with the
// box under `feld` and, under `keys`, the wrapped content key filed by recipient public key. The
// first of our keys found there decides; if its entry does not open, no other is tried.
std::optional<QByteArray> FakeMakerServer::berichtLiest(const QByteArray &body, const char *feld) const
{
    // With exceptions off, broken JSON gives a discarded value, which the check for an object
    // below turns into nullopt.
    const Json bericht = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!bericht.is_object() || !bericht.contains("enc") || !bericht["enc"].is_object())
        return std::nullopt;
    const Json &enc = bericht["enc"];
    const QString box = jsonText(enc, feld);
    if (box.isEmpty() || !enc.contains("keys") || !enc["keys"].is_object())
        return std::nullopt;
    const QStringList pubs = berichtPubs();
    for (qsizetype i = 0; i < pubs.size(); ++i) {
        const QString packung = jsonText(enc["keys"], pubs[i].toStdString().c_str());
        if (!packung.isEmpty())
            return oeffnen(m_berichtSaaten[i], packung, box);
    }
    return std::nullopt;
}

HttpTestServer::Reply FakeMakerServer::report(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("do")) == QLatin1String("keys")) {
        if (!berichtKeysAnswer.isEmpty())
            return HttpTestServer::Reply{200, berichtKeysAnswer, {}, 0, false};
        // Seeds are added but not removed. After a test lowers the number from 3 to 1, one key is
        // published, yet reports sealed to the other two can still be opened.
        while (m_berichtSaaten.size() < berichtSchluessel)
            m_berichtSaaten.append(crypto::randomBytes(32));
        Json pubs = Json::array();
        for (const QString &pub : berichtPubs().mid(0, berichtSchluessel))
            pubs.push_back(pub.toStdString());
        return answer({{"pubs", pubs}});
    }
    // Every other action counts as a sent report. Its body is not examined here; a test takes it
    // from the recorded requests and passes it to `berichtLiest`.
    return HttpTestServer::Reply{berichtStatus, berichtAnswer, {}, 0, false};
}

QString FakeMakerServer::supportPub() const
{
    return QString::fromLatin1(crypto::x25519PublicKey(m_supportSaat).toBase64());
}

// Text and recording of a message share one content key, so `kSupp` opens either. Entries made by
// `antworten` have no `kSupp` and give nullopt.
std::optional<QByteArray> FakeMakerServer::supportLiest(const ChatEintrag &eintrag, bool audio) const
{
    return oeffnen(m_supportSaat, eintrag.kSupp, audio ? eintrag.audio : eintrag.body);
}

// Adds a support answer to the chat of `key` as the application would receive it, and returns its
// id. The customer's public key must be in `kundenSchluessel` by then, since the content key is
// wrapped for it. The count in `unread` does not change; a test sets that itself.
qint64 FakeMakerServer::antworten(const QString &key, const QString &text, const QByteArray &audio)
{
    const QByteArray inhalt = crypto::randomBytes(32);
    ChatEintrag eintrag;
    // One counter serves all chats and both senders, so an id is unique across accounts and grows
    // with time.
    eintrag.id = m_naechsteId++;
    eintrag.sender = QStringLiteral("supporter");
    eintrag.klartext = text;
    eintrag.body = box(inhalt, text.toUtf8());
    eintrag.kCust = packung(inhalt, kundenSchluessel.value(key));
    if (!audio.isEmpty())
        eintrag.audio = box(inhalt, audio);
    // Derived from the id so that later answers have later times: id 3 gives 1781000003.
    eintrag.at = 1'781'000'000 + eintrag.id;
    chats[key].append(eintrag);
    return eintrag.id;
}

// The customer's side of the chat. GET reads the unread count or the messages; POST carries seen,
// pubkey, send and expiry. Contents pass through sealed, and the server side opens them elsewhere.
HttpTestServer::Reply FakeMakerServer::chat(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};
    const QUrlQuery query(request.url());
    const QString action = query.queryItemValue(QStringLiteral("do"));

    if (request.method == "GET") {
        const QString key = query.queryItemValue(QStringLiteral("key"));
        if (action == QLatin1String("unread")) {
            // A prepared answer replaces the real one byte for byte, so a test can send malformed
            // or unexpected JSON.
            if (!unreadAnswer.isEmpty())
                return HttpTestServer::Reply{200, unreadAnswer, {}, 0, false};
            return answer({{"ok", true}, {"unread", unread.value(key)}});
        }
        if (!chatListAnswer.isEmpty())
            return HttpTestServer::Reply{200, chatListAnswer, {}, 0, false};
        // A missing or unreadable `since` becomes 0, which asks for the chat from its first
        // message.
        const qint64 since = query.queryItemValue(QStringLiteral("since")).toLongLong();
        Json messages = Json::array();
        for (const ChatEintrag &e : chats.value(key)) {
            // `since` is the last id the client already has, so it is left out: with ids 1, 2, 3
            // and since=2 just message 3 is sent.
            if (e.id <= since)
                continue;
            Json m = {{"id", e.id},
                      {"sender", e.sender.toStdString()},
                      {"body", e.body.toStdString()},
                      {"at", e.at},
                      {"k_cust", e.kCust.toStdString()}};
            if (!e.audio.isEmpty())
                m["audio"] = e.audio.toStdString();
            messages.push_back(m);
        }
        return answer({{"ok", true}, {"messages", messages}});
    }
    if (request.method != "POST")
        return answer(Json::object(), 405);

    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString key = jsonText(body, "key");
    if (key.isEmpty())
        return answer(Json::object(), 400);
    if (action == QLatin1String("seen")) {
        unread[key] = 0;
        return answer({{"ok", true}});
    }
    if (action == QLatin1String("pubkey")) {
        // The latest key replaces the earlier one, and answers written from now on are wrapped for
        // it. Older answers stay wrapped for the old key.
        kundenSchluessel[key] = jsonText(body, "pub");
        return answer({{"ok", true}, {"supporterPub", ohneSupportSchluessel ? "" : supportPub().toStdString()}});
    }
    // Stored as received, without a look inside. `kCust` goes back with the list so the customer
    // can read their own messages; `kSupp` stays here for `supportLiest`.
    if (action == QLatin1String("send")) {
        ChatEintrag e;
        e.id = m_naechsteId++;
        e.sender = QStringLiteral("customer");
        e.body = jsonText(body, "body");
        e.kCust = jsonText(body, "kCust");
        e.kSupp = jsonText(body, "kSupp");
        e.audio = jsonText(body, "audio");
        e.name = jsonText(body, "name");
        chats[key].append(e);
        return answer({{"ok", true}});
    }
    // Acknowledged without being stored: the times in `ablauf`, shown in the support list, come
    // from the test.
    if (action == QLatin1String("expiry"))
        return answer({{"ok", true}});
    return answer(Json::object(), 400);
}

HttpTestServer::Reply FakeMakerServer::attach(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString code = jsonText(body, "code");
    // An unknown code is an ordinary answer with status 200 and `ok` false, not an HTTP error.
    if (!resellerCodes.contains(code))
        return answer({{"ok", false}});
    return answer({{"ok", true}, {"name", resellerCodes.value(code).toStdString()}});
}

// The supporter's side: salt and login come first because they need no session, and everything
// after them needs the token that login hands out.
HttpTestServer::Reply FakeMakerServer::support(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    const QUrlQuery query(request.url());
    const QString action = query.queryItemValue(QStringLiteral("do"));
    if (action == QLatin1String("salt")) {
        if (!saltAnswer.isEmpty())
            return HttpTestServer::Reply{200, saltAnswer, {}, 0, false};
        // Without a salt the supporter's password is sent as it is (scheme 1); with one the client
        // sends a proof derived from password and salt (scheme 2). The login below chooses its
        // check by the same condition.
        if (supporterSalt.isEmpty())
            return answer({{"scheme", 1}});
        return answer({{"scheme", 2}, {"salt", supporterSalt.toStdString()}});
    }
    if (action == QLatin1String("login")) {
        if (loginStatus != 200)
            return answer({{"error", loginFehler.toStdString()}}, loginStatus);
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const bool passt =
            jsonText(body, "user") == supporterUser &&
            (supporterSalt.isEmpty() ? jsonText(body, "pass") == supporterPasswort
                                     : jsonText(body, "authHash") == authBeweis(supporterPasswort, supporterSalt));
        if (!passt)
            return answer({{"error", "bad credentials"}}, 403);
        // Asked after the password has matched and answered with 401 instead of 403, so a client
        // can tell a missing code from wrong credentials. An empty `supporterOtp` means no code is
        // wanted.
        if (!supporterOtp.isEmpty() && jsonText(body, "otp") != supporterOtp)
            return answer({{"error", "otp required"}}, 401);
        return answer({{"token", supporterToken.toStdString()}});
    }
    if (request.headers.value("x-support-token") != supporterToken.toUtf8())
        return answer({{"error", "unauthorized"}}, 401);
    if (action == QLatin1String("list")) {
        if (!threadListAnswer.isEmpty())
            return HttpTestServer::Reply{200, threadListAnswer, {}, 0, false};
        Json threads = Json::array();
        for (auto it = chats.cbegin(); it != chats.cend(); ++it) {
            int ungelesen = 0;
            QString name;
            for (const ChatEintrag &e : it.value()) {
                // Counts the customer messages since the last support answer: customer, supporter,
                // customer, customer runs 1, 0, 1, 2.
                ungelesen = e.sender == QLatin1String("supporter") ? 0 : ungelesen + 1;
                // Messages without a name keep the one found before, so the newest name given
                // wins.
                if (!e.name.isEmpty())
                    name = e.name;
            }
            const QString letzte = it.value().isEmpty() ? QString() : klartext(it.value().last());
            threads.push_back({{"account_key", it.key().toStdString()},
                               {"display_name", name.toStdString()},
                               {"expires_at", ablauf.value(it.key())},
                               {"last_body", letzte.toStdString()},
                               {"unread", ungelesen}});
        }
        return answer({{"threads", threads}});
    }
    // Unlike the customer's list this one carries plain text, opened by `klartext`, and no wrapped
    // keys.
    if (action == QLatin1String("messages")) {
        const QString key = query.queryItemValue(QStringLiteral("key"));
        const qint64 since = query.queryItemValue(QStringLiteral("since")).toLongLong();
        Json messages = Json::array();
        for (const ChatEintrag &e : chats.value(key))
            if (e.id > since)
                messages.push_back({{"id", e.id},
                                    {"sender", e.sender.toStdString()},
                                    {"body", klartext(e).toStdString()},
                                    {"at", e.at}});
        return answer({{"ok", true}, {"messages", messages}});
    }
    if (action == QLatin1String("send") && request.method == "POST") {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const QString key = jsonText(body, "key");
        // A customer who has not sent a public key cannot be answered, because there is nothing to
        // wrap the content key for.
        if (key.isEmpty() || !kundenSchluessel.contains(key))
            return answer({{"ok", false}});
        antworten(key, jsonText(body, "body"));
        return answer({{"ok", true}});
    }
    return answer(Json::object(), 400);
}

// Support answers are sealed for the customer alone, so their text is kept beside the box.
// Customer messages are opened with the support seed; one that does not open reads as empty.
QString FakeMakerServer::klartext(const ChatEintrag &eintrag) const
{
    if (eintrag.sender == QLatin1String("supporter"))
        return eintrag.klartext;
    return QString::fromUtf8(supportLiest(eintrag).value_or(QByteArray()));
}

// Builds a command sealed for the device's public key. The id stays outside the box, since
// `remote` matches acknowledgements by it. The result is not queued; a test puts it into
// `remoteBefehle`.
QByteArray FakeMakerServer::fernBefehl(qint64 id, const QString &geraetePub, const QByteArray &befehl)
{
    const QByteArray inhalt = crypto::randomBytes(32);
    const Json aussen = {{"id", id},
                         {"e2e", true},
                         {"packung", packung(inhalt, geraetePub).toStdString()},
                         {"body", box(inhalt, befehl).toStdString()}};
    return QByteArray::fromStdString(aussen.dump());
}

HttpTestServer::Reply FakeMakerServer::remote(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (request.method != "POST")
        return answer(Json::object(), 405);
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (jsonText(body, "key").isEmpty() || jsonText(body, "device").isEmpty())
        return answer(Json::object(), 400);
    const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
    if (action == QLatin1String("code")) {
        if (!remoteCodeAnswer.isEmpty())
            return HttpTestServer::Reply{200, remoteCodeAnswer, {}, 0, false};
        // The counter is filled up to five digits, so the first code is K00001 and each further
        // request gets a new one.
        return answer({{"code", QStringLiteral("K%1").arg(++m_remoteCodes, 5, 10, QLatin1Char('0')).toStdString()}});
    }
    if (action == QLatin1String("poll")) {
        Json commands = Json::array();
        // Polling takes nothing from the queue: a command is delivered again with each poll until
        // it is acknowledged.
        for (const QByteArray &befehl : std::as_const(remoteBefehle))
            commands.push_back(Json::parse(befehl.toStdString(), nullptr, false));
        return answer({{"active", remoteAktiv}, {"commands", commands}});
    }
    if (action == QLatin1String("ack")) {
        const auto id = body.find("id");
        const auto ok = body.find("ok");
        // Types are checked strictly: an id sent as the text "5" or an `ok` sent as 1 is refused
        // and not recorded.
        if (id == body.end() || !id->is_number_integer() || ok == body.end() || !ok->is_boolean())
            return answer(Json::object(), 400);
        remoteAcks.append({id->get<qint64>(), ok->get<bool>()});
        // An acknowledged command is not handed out again.
        for (qsizetype i = 0; i < remoteBefehle.size(); ++i) {
            const Json befehl = Json::parse(remoteBefehle[i].toStdString(), nullptr, false);
            // Compares the parsed ids and takes out the first match. The loop ends there because
            // the removal shifts the indexes behind it.
            if (befehl.is_object() && befehl.value("id", Json()) == *id) {
                remoteBefehle.removeAt(i);
                break;
            }
        }
        return answer({{"ok", true}});
    }
    if (action == QLatin1String("cancel")) {
        // Ends the session but leaves queued commands in place, so a later poll reports inactive
        // and still lists them.
        remoteAktiv = false;
        return answer({{"ok", true}});
    }
    return answer(Json::object(), 400);
}

HttpTestServer::Reply FakeMakerServer::pair(const HttpTestServer::Request &request)
{
    const bool tokenOk = request.headers.value("x-app-token") == TOLVEK_APP_TOKEN;
    const bool typeOk = request.headers.value("content-type") == "application/json";
    EXPECT_TRUE(tokenOk && typeOk) << "a pairing request without the application token or JSON type";
    if (!tokenOk || !typeOk)
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};
    if (request.method != "POST")
        return answer(Json::object(), 405);

    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString code = jsonText(body, "code");
    if (code.isEmpty())
        return answer(Json::object(), 400);
    const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
    if (action == QLatin1String("put")) {
        // Stored before the prepared answer is considered, so the blob is there even when the
        // client is told something else.
        pairBlobs[code] = jsonText(body, "blob");
        if (!pairPutAnswer.isEmpty())
            return HttpTestServer::Reply{200, pairPutAnswer, {}, 0, false};
        return answer({{"ok", true}});
    }
    if (action == QLatin1String("take")) {
        // A code works once: `take` removes the blob, and a second request gets an empty object
        // with status 200. With `pairTakeRepeatable` it stays for further requests.
        const QString blob = pairTakeRepeatable ? pairBlobs.value(code) : pairBlobs.take(code);
        return answer(blob.isEmpty() ? Json::object() : Json{{"blob", blob.toStdString()}});
    }
    return answer(Json::object(), 400);
}

HttpTestServer::Reply FakeMakerServer::sync(const HttpTestServer::Request &request)
{
    const bool tokenOk = request.headers.value("x-app-token") == TOLVEK_APP_TOKEN;
    const bool typeOk = request.headers.value("content-type") == "application/json";
    EXPECT_TRUE(tokenOk && typeOk) << "a maker's-server request without the application token or JSON type: "
                                   << request.target.toStdString();
    if (!tokenOk || !typeOk)
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (notJson)
        return HttpTestServer::Reply{200, "<html>Wartung</html>", {}, 0, false};

    if (request.method == "GET") {
        const QUrlQuery query(request.url());
        const Vault vault = vaults.value(query.queryItemValue(QStringLiteral("key")));
        Json body = {{"ok", true}, {"rev", vault.rev}};
        // With nur_rev=1 the client learns the revision without loading the blob.
        if (query.queryItemValue(QStringLiteral("nur_rev")) != QLatin1String("1"))
            body["blob"] = vault.blob.toStdString();
        return answer(body);
    }
    if (request.method != "POST")
        return answer(Json::object(), 405);

    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString id = jsonText(body, "key");
    if (id.isEmpty() || !body.contains("rev") || !body["rev"].is_number_integer() || !body.contains("updatedAt"))
        return answer(Json::object(), 400);
    // A forced conflict comes before the revision check and stores nothing. `once` resets itself,
    // so the client's next attempt is judged normally.
    if (stale != Stale::never) {
        if (stale == Stale::once)
            stale = Stale::never;
        return answer({{"stale", true}});
    }
    const qint64 rev = body["rev"].get<qint64>();
    // A write must name the revision it was based on. With 4 stored, rev 4 is accepted and makes
    // it 5, while rev 3 is stale and changes nothing. `revZeroAlwaysWrites` lets rev 0 overwrite
    // whatever is stored.
    if (rev != vaults.value(id).rev && !(rev == 0 && revZeroAlwaysWrites))
        return answer({{"stale", true}});
    Vault &vault = vaults[id];
    vault.rev += 1;
    vault.blob = jsonText(body, "blob");
    const auto updatedAt = body.find("updatedAt");
    // -1 marks an `updatedAt` that was present but no integer, so a test can notice the wrong
    // type.
    vault.updatedAt = updatedAt->is_number_integer() ? updatedAt->get<qint64>() : -1;
    // The write has counted and the revision has risen, but the client is not told the new number.
    if (storesWithoutRev)
        return answer({{"ok", true}});
    return answer({{"ok", true}, {"rev", vault.rev}});
}

// The public half of `kAutoritaetSaat`. The two belong together: if one changes alone, signatures
// made by `fernKonfig` no longer verify.
QByteArray FakeMakerServer::fernAutoritaet()
{
    return QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
}

QByteArray FakeMakerServer::fernKonfig(qint64 id, const QString &device, qint64 issuedAt, const QString &geraetePub,
                                       const QByteArray &inhalt)
{
    const QByteArray schluessel = crypto::randomBytes(32);
    const QString versiegelt = box(schluessel, inhalt);
    const QString gewickelt = packung(schluessel, geraetePub);
    // Binds the device, the time and both sealed texts, so changing any of them breaks the
    // signature. The id is not covered.
    const QString signiert = QStringLiteral("boxcfg-v1|%1|%2|%3|%4")
                                 .arg(device, QString::number(issuedAt), hexSha256(versiegelt), hexSha256(gewickelt));
    // URL-safe base64 without padding, so 64 bytes become 86 characters. The body and the wrapped
    // key use the standard alphabet with padding.
    const QByteArray sig = ed25519Signieren(kAutoritaetSaat, signiert.toUtf8())
                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Json konfig = {{"id", id},
                         {"sig", sig.toStdString()},
                         {"issuedAt", issuedAt},
                         {"body", versiegelt.toStdString()},
                         {"packung", gewickelt.toStdString()}};
    return QByteArray::fromStdString(konfig.dump());
}

HttpTestServer::Reply FakeMakerServer::fernConfig(const HttpTestServer::Request &request)
{
    if (!kopfOk(request))
        return answer(Json::object(), 403);
    if (status != 200)
        return answer(Json::object(), status);
    if (request.method != "POST")
        return answer(Json::object(), 405);
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (jsonText(body, "device").isEmpty())
        return answer(Json::object(), 400);
    const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
    if (action == QLatin1String("register")) {
        if (jsonText(body, "pub").isEmpty())
            return answer(Json::object(), 400);
        // A locked device still learns its box number, along with a code that names the reason.
        // Registering stores nothing here; a test passes the public key to `fernKonfig` itself.
        if (fernGesperrt)
            return answer({{"code", "pub_locked"}, {"boxNr", fernBoxNr.toStdString()}}, 409);
        return answer({{"ok", true}, {"boxNr", fernBoxNr.toStdString()}});
    }
    if (action == QLatin1String("poll")) {
        Json konfigs = Json::array();
        for (const QByteArray &konfig : std::as_const(fernKonfigs))
            konfigs.push_back(Json::parse(konfig.toStdString()));
        // Configurations are repeated at each poll until acknowledged. `bk` is left out when
        // empty, not sent as an empty text.
        Json antwort = {{"configs", konfigs}};
        if (!fernBk.isEmpty())
            antwort["bk"] = fernBk.toStdString();
        return answer(antwort);
    }
    if (action == QLatin1String("ack")) {
        const qint64 id = body.value("id", qint64(0));
        fernQuittungen.append({id, jsonIsTrue(body, "ok"), jsonText(body, "grund")});
        // Removes the configuration whether the device accepted or refused it; the outcome and its
        // reason stay in `fernQuittungen`. The fallbacks differ on purpose of matching: an
        // acknowledgement without id counts as 0, a configuration without one as -1, so the two do
        // not meet.
        fernKonfigs.removeIf(
            [id](const QByteArray &konfig) { return Json::parse(konfig.toStdString()).value("id", qint64(-1)) == id; });
        return answer({{"ok", true}});
    }
    return answer(Json::object(), 400);
}

} // namespace tolvek::test
