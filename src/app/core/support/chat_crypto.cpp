/*
 * Seals chat messages and reports for several recipients and opens them again. A `Siegel` encrypts
 * the contents with one random content key and wraps that key separately for each recipient
 * through X25519, HKDF and AES-GCM. `ChatOeffner` goes the other way: it unwraps the content key
 * with the own seed, then opens the box. The seed comes from the secret store, or is created and
 * stored there by `laden`; it must be loaded before something can be opened. Sealing and opening
 * share the byte layouts and `kInfo`, so they have to change together.
 */
#include "core/support/chat_crypto.h"

#include "core/config/keychain_secret_store.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"

#include <QDebug>
#include <QStringDecoder>

namespace tolvek {

// Shared by `ChatCrypto` and the openers it hands out; the seed is wiped when the last holder lets
// go of it.
struct ChatOeffner::Saat
{
    QByteArray saat;
    QString oeffentlich;

    ~Saat() { crypto::wipe(saat); }
};

namespace {

// Enters the derivation of each wrapping key. With another value here, packages sealed before can
// no longer be opened.
const QByteArray kInfo = QByteArrayLiteral("qvn-chat-v1");
// The size of a box with empty content: nothing but nonce and tag.
constexpr qsizetype kBoxMindestens = crypto::kAesGcmNonceBytes + crypto::kAesGcmTagBytes;
constexpr qsizetype kPackungMindestens = crypto::kX25519Bytes + crypto::kAesGcmNonceBytes + crypto::kAesGcmTagBytes;

// Rejects the whole text at the first illegal character instead of skipping it. An empty text
// decodes to empty bytes, so callers check the length themselves.
std::optional<QByteArray> base64Streng(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Both sides reach the same key: the sealer from its ephemeral secret and the recipient's public
// key, the opener from its seed and the ephemeral public key. Empty means that the key agreement
// failed.
QByteArray wickelSchluessel(const QByteArray &saat, const QByteArray &gegenueber)
{
    QByteArray geteilt = crypto::x25519SharedSecret(saat, gegenueber);
    if (geteilt.isEmpty())
        return {};
    QByteArray schluessel = crypto::hkdfSha256(geteilt, {}, kInfo, crypto::kAesGcmKeyBytes);
    crypto::wipe(geteilt);
    return schluessel;
}

// Leaves a sealing step at once; the public methods catch it and return none, so no half-sealed
// result gets out.
struct SiegelFehler
{
    QString text;
};

// One sealing call: one content key and, once a key is wrapped, one ephemeral key pair; every box and every
// wrapped key draws its own nonce. The secrets are wiped when the call ends, whatever its outcome.
class Siegel
{
public:
    explicit Siegel(ChatCrypto::Zufall zufall) : m_zufall(std::move(zufall)), m_inhalt(ziehen(crypto::kAesGcmKeyBytes))
    {}
    ~Siegel()
    {
        crypto::wipe(m_inhalt);
        crypto::wipe(m_ephemer);
    }
    Siegel(const Siegel &) = delete;
    Siegel &operator=(const Siegel &) = delete;

    QString box(const QByteArray &klar)
    {
        // The boxes of one call share the content key, and AES-GCM loses its protection when a
        // nonce repeats under the same key.
        const QByteArray nonce = ziehen(crypto::kAesGcmNonceBytes);
        const std::optional<QByteArray> versiegelt = crypto::aesGcmSeal(m_inhalt, nonce, klar);
        if (!versiegelt)
            throw SiegelFehler{QStringLiteral("AES-GCM")};
        // The nonce travels in front of the ciphertext, where `ChatOeffner::bytes` cuts it off
        // again.
        return base64(nonce + *versiegelt);
    }

    QString packen(const QString &empfaenger)
    {
        const std::optional<QByteArray> oeffentlich = base64Streng(empfaenger);
        if (!oeffentlich || oeffentlich->size() != crypto::kX25519Bytes)
            throw SiegelFehler{QStringLiteral("unerwartetes Schluesselformat")};
        // Created at the first wrap and kept for the further recipients. Their wrapping keys still
        // differ, because each is derived with another public key.
        if (m_ephemer.isEmpty()) {
            m_ephemer = ziehen(crypto::kX25519Bytes);
            m_ephemerOeffentlich = crypto::x25519PublicKey(m_ephemer);
            if (m_ephemerOeffentlich.isEmpty())
                throw SiegelFehler{QStringLiteral("X25519")};
        }
        QByteArray wickel = wickelSchluessel(m_ephemer, *oeffentlich);
        if (wickel.isEmpty())
            throw SiegelFehler{QStringLiteral("X25519")};
        const QByteArray nonce = ziehen(crypto::kAesGcmNonceBytes);
        const std::optional<QByteArray> versiegelt = crypto::aesGcmSeal(wickel, nonce, m_inhalt);
        crypto::wipe(wickel);
        if (!versiegelt)
            throw SiegelFehler{QStringLiteral("AES-GCM")};
        // Layout: ephemeral public key, nonce, sealed content key. The public key has to travel
        // along, since the recipient cannot derive the wrapping key without it.
        return base64(m_ephemerOeffentlich + nonce + *versiegelt);
    }

private:
    QByteArray ziehen(qsizetype anzahl) const
    {
        QByteArray bytes = m_zufall(anzahl);
        // A source that delivers too little ends the sealing; a short key or nonce is not used.
        if (bytes.size() != anzahl)
            throw SiegelFehler{QStringLiteral("keine Zufallszahlen")};
        return bytes;
    }

    // Must stay declared before `m_inhalt`: members are initialised in this order, and the content
    // key is already drawn from this source.
    const ChatCrypto::Zufall m_zufall;
    QByteArray m_inhalt;
    QByteArray m_ephemer;
    QByteArray m_ephemerOeffentlich;
};

void verschluesselnFehlgeschlagen(const char *operation, const QString &fehler)
{
    qDebug().noquote() << QStringLiteral("ChatCrypto: %1 fehlgeschlagen (%2)").arg(QLatin1String(operation), fehler);
}

} // namespace

std::optional<QByteArray> ChatOeffner::bytes(const QString &packung, const QString &box) const
{
    if (!m_saat || packung.isEmpty() || box.isEmpty())
        return std::nullopt;
    // The length check ensures that the cuts below find a whole public key, nonce and tag.
    const std::optional<QByteArray> gepackt = base64Streng(packung);
    if (!gepackt || gepackt->size() < kPackungMindestens)
        return std::nullopt;
    QByteArray wickel = wickelSchluessel(m_saat->saat, gepackt->left(crypto::kX25519Bytes));
    if (wickel.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> inhalt =
        crypto::aesGcmOpen(wickel, gepackt->mid(crypto::kX25519Bytes, crypto::kAesGcmNonceBytes),
                           gepackt->mid(crypto::kX25519Bytes + crypto::kAesGcmNonceBytes));
    // Wiped before the result is checked, so the failure path is covered too.
    crypto::wipe(wickel);
    if (!inhalt)
        return std::nullopt;
    const std::optional<QByteArray> versiegelt = base64Streng(box);
    std::optional<QByteArray> klar;
    // A malformed or short box leaves `klar` empty without returning, so the content key is still
    // wiped below.
    if (versiegelt && versiegelt->size() >= kBoxMindestens)
        klar = crypto::aesGcmOpen(*inhalt, versiegelt->left(crypto::kAesGcmNonceBytes),
                                  versiegelt->mid(crypto::kAesGcmNonceBytes));
    crypto::wipe(*inhalt);
    return klar;
}

std::optional<QString> ChatOeffner::text(const QString &packung, const QString &box) const
{
    const std::optional<QByteArray> klar = bytes(packung, box);
    if (!klar)
        return std::nullopt;
    // Stateless makes a character cut off at the end an error as well. Invalid UTF-8 gives none
    // instead of text with replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*klar);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

ChatCrypto::ChatCrypto() : m_store(std::make_shared<KeychainSecretStore>()) {}

ChatCrypto &ChatCrypto::instance()
{
    static ChatCrypto crypto;
    return crypto;
}

void ChatCrypto::setZufall(Zufall zufall)
{
    m_zufall = std::move(zufall);
}

void ChatCrypto::setStore(std::shared_ptr<SecretStore> store)
{
    m_store = std::move(store);
    m_saat.reset();
    m_gemeldet.reset();
    // Tells a load still waiting on the old store that its result is out of date. Openers handed
    // out earlier keep the old seed.
    ++m_generation;
}

// The chat asks for the key at every poll; a key store that stays unusable is noted once, and again only when the
// reason changes.
void ChatCrypto::keinSchluessel(const QString &fehler)
{
    if (m_gemeldet == fehler)
        return;
    m_gemeldet = fehler;
    CrashLog::note(QStringLiteral("CHATCRYPTO: kein Schluessel (%1)").arg(fehler));
}

ChatCrypto::Zufall ChatCrypto::zufallsQuelle() const
{
    return m_zufall ? m_zufall : Zufall(crypto::randomBytes);
}

// Does not load: until `laden` has succeeded once, there is no opener and the decrypting methods
// return none.
std::optional<ChatOeffner> ChatCrypto::oeffner() const
{
    if (!m_saat)
        return std::nullopt;
    return ChatOeffner(m_saat);
}

QCoro::Task<std::optional<QString>> ChatCrypto::oeffentlicher()
{
    if (m_saat)
        co_return std::optional<QString>(m_saat->oeffentlich);
    QCoro::Task<std::optional<QString>> geladen = geteiltesLaden();
    co_return co_await std::move(geladen);
}

// Not a coroutine: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
QCoro::Task<std::optional<QString>> ChatCrypto::geteiltesLaden()
{
    return m_laden.share(m_generation, [this] { return laden(); });
}

QCoro::Task<std::optional<QString>> ChatCrypto::laden()
{
    // `setStore` can run during each wait below. The number reveals that afterwards, and the local
    // pointer keeps the old store alive until its call is finished.
    const int generation = m_generation;
    const std::shared_ptr<SecretStore> store = m_store;
    const SecretLookup gelesen = co_await store->read(kEintrag);
    if (generation != m_generation)
        co_return std::nullopt;
    // A key ring that cannot be read may still hold the seed: a new one written now would lose it for good.
    if (gelesen.status == SecretLookup::Status::Failed) {
        keinSchluessel(gelesen.error.isEmpty() ? QStringLiteral("Schluesselbund nicht lesbar") : gelesen.error);
        co_return std::nullopt;
    }
    QByteArray saat;
    // A missing or empty entry leaves `saat` empty, which leads to a new seed below. An entry that
    // is not Base64 is reported and left untouched.
    if (gelesen.status == SecretLookup::Status::Found && !gelesen.value.isEmpty()) {
        std::optional<QByteArray> gespeichert = base64Streng(gelesen.value);
        if (!gespeichert) {
            keinSchluessel(QStringLiteral("gespeicherter Schluessel ist kein Base64"));
            co_return std::nullopt;
        }
        saat = std::move(*gespeichert);
    }
    if (saat.size() != crypto::kX25519Bytes) {
        crypto::wipe(saat);
        saat = zufallsQuelle()(crypto::kX25519Bytes);
        if (saat.size() != crypto::kX25519Bytes) {
            keinSchluessel(QStringLiteral("keine Zufallszahlen"));
            co_return std::nullopt;
        }
        // The seed is stored before it is published in `m_saat`. Otherwise the public key could be
        // given out for a seed that is gone after a restart.
        const SecretWrite geschrieben = co_await store->write(kEintrag, base64(saat));
        if (generation != m_generation || !geschrieben.ok) {
            crypto::wipe(saat);
            // A failure of a store replaced meanwhile is not noted against the new one.
            if (generation == m_generation)
                keinSchluessel(geschrieben.error.isEmpty() ? QStringLiteral("Schluesselbund nicht beschreibbar")
                                                           : geschrieben.error);
            co_return std::nullopt;
        }
    }
    auto geladen = std::make_shared<ChatOeffner::Saat>();
    // Has to come before the move, which takes the bytes out of `saat`.
    geladen->oeffentlich = base64(crypto::x25519PublicKey(saat));
    geladen->saat = std::move(saat);
    m_saat = std::move(geladen);
    co_return std::optional<QString>(m_saat->oeffentlich);
}

QCoro::Task<std::optional<ChatVersiegelt>> ChatCrypto::verschluesseln(QString text, QString empfaenger)
{
    // Loads or creates the own key first, because the message is wrapped for the sender too;
    // without it nothing is sealed.
    const std::optional<QString> eigener = co_await oeffentlicher();
    if (!eigener || empfaenger.isEmpty())
        co_return std::nullopt;
    try {
        Siegel siegel(zufallsQuelle());
        ChatVersiegelt ergebnis;
        ergebnis.body = siegel.box(text.toUtf8());
        // Wrapped for the own key, so the sender can open the message again; `kSupp` holds the
        // same content key for `empfaenger`.
        ergebnis.kCust = siegel.packen(*eigener);
        ergebnis.kSupp = siegel.packen(empfaenger);
        co_return ergebnis;
    } catch (const SiegelFehler &fehler) {
        verschluesselnFehlgeschlagen("verschluesseln", fehler.text);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatVersiegeltMitAnhang>> ChatCrypto::verschluesselnMitAnhang(QString text, QByteArray anhang,
                                                                                        QString empfaenger)
{
    const std::optional<QString> eigener = co_await oeffentlicher();
    if (!eigener || empfaenger.isEmpty())
        co_return std::nullopt;
    try {
        Siegel siegel(zufallsQuelle());
        ChatVersiegeltMitAnhang ergebnis;
        ergebnis.body = siegel.box(text.toUtf8());
        // Under the same content key as the body, so one package opens both.
        ergebnis.anhang = siegel.box(anhang);
        ergebnis.kCust = siegel.packen(*eigener);
        ergebnis.kSupp = siegel.packen(empfaenger);
        co_return ergebnis;
    } catch (const SiegelFehler &fehler) {
        verschluesselnFehlgeschlagen("verschluesselnMitAnhang", fehler.text);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatBericht>> ChatCrypto::versiegelnBericht(QString text, std::optional<QString> log,
                                                                      QStringList empfaenger)
{
    // Needs no own key, so a report can be sealed even when the key store is unusable. The sender
    // can reopen it only if its own key is in the list.
    if (empfaenger.isEmpty())
        co_return std::nullopt;
    try {
        Siegel siegel(zufallsQuelle());
        ChatBericht ergebnis;
        // One malformed recipient key makes the whole report fail; it is not sealed for the others
        // alone.
        for (const QString &schluessel : std::as_const(empfaenger))
            ergebnis.keys.append({schluessel, siegel.packen(schluessel)});
        ergebnis.body = siegel.box(text.toUtf8());
        if (log && !log->isEmpty())
            ergebnis.log = siegel.box(log->toUtf8());
        co_return ergebnis;
    } catch (const SiegelFehler &fehler) {
        verschluesselnFehlgeschlagen("versiegelnBericht", fehler.text);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ChatCrypto::entschluesseln(QString packung, QString box)
{
    // The local opener holds the seed while it works, even if `setStore` drops it from `m_saat`.
    const std::optional<ChatOeffner> geladen = oeffner();
    co_return geladen ? geladen->text(packung, box) : std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> ChatCrypto::entschluesselnBytes(QString packung, QString box)
{
    const std::optional<ChatOeffner> geladen = oeffner();
    co_return geladen ? geladen->bytes(packung, box) : std::nullopt;
}

} // namespace tolvek
