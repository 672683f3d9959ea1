/*
 * Checks `ChatCrypto`, which encrypts texts, attachments and reports with a fresh content key and
 * wraps that key separately for each reader. Wrapping goes through X25519, HKDF and AES-GCM;
 * opening takes the same path back with the private key whose seed lies in the secret store. The
 * object is one instance for the whole process, so the fixture hands it a new fake store before
 * every test and takes back any fixed randomness. The tests go from exact bytes through damaged
 * input to loading, creating and failing to get the seed.
 */
#include "core/support/chat_crypto.h"

#include "core/crypto/crypto.h"
#include "support/fake_secret_store.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QPromise>
#include <gtest/gtest.h>

#include <deque>

using namespace tolvek;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Qt's default decoding skips invalid characters, so this helper does not prove that a text is
// proper base64.
QByteArray raw(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

// The two key pairs of RFC 7748, section 6.1: the installation is Alice, the support side Bob.
const QByteArray kAlice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const QByteArray kBob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");

// What the holder of `seed` reads from a wrapped key: the content key.
std::optional<QByteArray> auspacken(const QByteArray &seed, const QString &packung)
{
    // Layout of a wrapped key: 32 bytes ephemeral public key, 12 bytes nonce, then the 32
    // encrypted bytes of the content key with their 16-byte tag, 92 in all.
    const QByteArray p = raw(packung);
    // The label has to equal the one used for wrapping; a different one derives a different key,
    // and opening fails.
    const QByteArray wickel = crypto::hkdfSha256(crypto::x25519SharedSecret(seed, p.left(32)), {}, "qvn-chat-v1", 32);
    return crypto::aesGcmOpen(wickel, p.mid(32, 12), p.mid(44));
}

class ChatCryptoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Setting a store also forgets the loaded key, so no test sees the key of the one before.
        crypto().setStore(m_store);
        crypto().setZufall(nullptr);
    }
    // The instance outlives the fixture, and a source left in place would feed fixed bytes to
    // later tests.
    void TearDown() override { crypto().setZufall(nullptr); }

    static ChatCrypto &crypto() { return ChatCrypto::instance(); }
    std::optional<QString> oeffentlicher() { return QCoro::waitFor(crypto().oeffentlicher()); }
    std::optional<ChatVersiegelt> verschluesseln(const QString &text, const QString &an)
    {
        return QCoro::waitFor(crypto().verschluesseln(text, an));
    }
    // `nullopt` is a failure; an empty text is a valid result.
    std::optional<QString> entschluesseln(const QString &packung, const QString &box)
    {
        return QCoro::waitFor(crypto().entschluesseln(packung, box));
    }
    std::optional<QByteArray> entschluesselnBytes(const QString &packung, const QString &box)
    {
        return QCoro::waitFor(crypto().entschluesselnBytes(packung, box));
    }
    /// The next random draws are these bytes, then the system's.
    void zufall(std::deque<QByteArray> folge)
    {
        // The callable may be copied, and all copies have to draw from the same queue; with a
        // queue of its own, a copy would replay bytes already used.
        auto rest = std::make_shared<std::deque<QByteArray>>(std::move(folge));
        crypto().setZufall([rest](qsizetype n) {
            if (rest->empty())
                return crypto::randomBytes(n);
            // The requested length `n` is ignored here, so the entries must have the lengths and
            // the order in which the code under test asks for them.
            QByteArray next = rest->front();
            rest->pop_front();
            return next;
        });
    }

    test::TempAppRoot m_root;
    test::LogNotes m_notes;
    // Shared with the instance, so a test can change entries or make the store fail after handing
    // it over.
    std::shared_ptr<test::FakeSecretStore> m_store = std::make_shared<test::FakeSecretStore>();
    const QString m_bobPub = b64(crypto::x25519PublicKey(kBob));
};

TEST_F(ChatCryptoTest, SealsWithTheKnownAnswersOfFixedRandomness)
{
    // Stored beforehand because creating a seed would draw random bytes and use up the first entry
    // of the sequence below.
    m_store->entries.insert(ChatCrypto::kEintrag, b64(kAlice));
    QByteArray ephemer;
    for (char c = 1; c <= 0x20; ++c)
        ephemer.append(c);
    // The draws in order: content key, nonce of the body, ephemeral private key, nonce for
    // `kCust`, nonce for `kSupp`. Drawing in another order changes the expected texts below.
    zufall({QByteArray(32, '\x11'), QByteArray(12, '\xD4'), ephemer, QByteArray(12, '\xA1'), QByteArray(12, '\xB2')});

    EXPECT_EQ(oeffentlicher(), QStringLiteral("hSDwCYkwp1R0i33ctD73Wg2/Og0mOBr066SpjqqbTmo="));
    const std::optional<ChatVersiegelt> v = verschluesseln(QString(), m_bobPub);
    ASSERT_TRUE(v);
    // An empty text still gives 28 bytes: 12 of nonce, none of ciphertext and 16 of tag.
    EXPECT_EQ(v->body, QStringLiteral("1NTU1NTU1NTU1NTUFCNTrUusrRTw+P1dZtHhug=="));
    EXPECT_TRUE(v->kCust.startsWith(QStringLiteral("B6N8vBQgk8i3VdwbEOhstCY3StFqqFPtC9/AsrhtHHyhoaGh")))
        << v->kCust.toStdString();
    // 92 bytes make 31 groups of three, the last one padded, and 31 times 4 characters is 124.
    EXPECT_EQ(v->kCust.size(), 124);
    // Both wrapped keys start with the same ephemeral public key and differ from the nonce on.
    EXPECT_EQ(raw(v->kSupp).left(44), raw(v->kCust).left(32) + QByteArray(12, '\xB2'));
    EXPECT_EQ(m_store->writes, 0) << "a stored 32-byte seed is used as it is";

    EXPECT_EQ(auspacken(kBob, v->kSupp), QByteArray(32, '\x11')) << "the support side unwraps the content key";
    EXPECT_EQ(entschluesseln(v->kCust, v->body), QString()) << "28 bytes open to the empty text";
    EXPECT_TRUE(entschluesseln(v->kCust, v->body)) << "and that is not a failure";
}

TEST_F(ChatCryptoTest, EveryCallDrawsItsOwnKeysAndTheRecipientOpensWithItsPrivateKey)
{
    const std::optional<ChatVersiegelt> a = verschluesseln(QStringLiteral("Grüße, Bild hängt"), m_bobPub);
    const std::optional<ChatVersiegelt> b = verschluesseln(QStringLiteral("Grüße, Bild hängt"), m_bobPub);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(entschluesseln(a->kCust, a->body), QStringLiteral("Grüße, Bild hängt"));
    EXPECT_EQ(raw(a->kCust).left(32), raw(a->kSupp).left(32)) << "one ephemeral key per call";
    EXPECT_NE(raw(a->kCust).left(32), raw(b->kCust).left(32));
    EXPECT_NE(raw(a->body).left(12), raw(b->body).left(12));
    // Two failed unwraps would compare equal, so this also fails if neither key can be opened.
    EXPECT_NE(auspacken(kBob, a->kSupp), auspacken(kBob, b->kSupp)) << "content keys";
    EXPECT_NE(raw(a->kCust).mid(32, 12), raw(a->kSupp).mid(32, 12)) << "each wrapped key has its own nonce";

    const std::optional<QByteArray> inhalt = auspacken(kBob, a->kSupp);
    ASSERT_TRUE(inhalt);
    const QByteArray box = raw(a->body);
    EXPECT_EQ(crypto::aesGcmOpen(*inhalt, box.left(12), box.mid(12)), QStringLiteral("Grüße, Bild hängt").toUtf8());

    // The length is given because the data contains a zero byte, at which a plain C string would
    // end after two bytes.
    const QByteArray ton("\xFF\xFE\x00\x01", 4);
    const auto m = QCoro::waitFor(crypto().verschluesselnMitAnhang(QStringLiteral("🎤 0:03"), ton, m_bobPub));
    ASSERT_TRUE(m);
    EXPECT_EQ(entschluesseln(m->kCust, m->body), QStringLiteral("🎤 0:03"));
    // Text and attachment share one content key, so the same `kCust` opens both.
    EXPECT_EQ(entschluesselnBytes(m->kCust, m->anhang), ton);
    EXPECT_FALSE(entschluesseln(m->kCust, m->anhang)) << "bytes that are no UTF-8 are no text";
    // Under a shared key the nonces must differ: AES-GCM loses its protection when a nonce is used
    // twice with one key.
    EXPECT_NE(raw(m->anhang).left(12), raw(m->body).left(12));
}

TEST_F(ChatCryptoTest, AReportIsWrappedForEveryKeyInOrderAndAnEmptyLogIsLeftOut)
{
    // Any 32 bytes serve as an X25519 private key, so random ones are enough for a second
    // recipient.
    const QByteArray zweiter = crypto::randomBytes(32);
    const QStringList keys{m_bobPub, b64(crypto::x25519PublicKey(zweiter))};
    const auto bericht =
        QCoro::waitFor(crypto().versiegelnBericht(QStringLiteral("Bericht"), QStringLiteral("log"), keys));
    ASSERT_TRUE(bericht);
    ASSERT_EQ(bericht->keys.size(), 2);
    EXPECT_EQ(bericht->keys[0].first, keys[0]);
    EXPECT_EQ(bericht->keys[1].first, keys[1]);
    const std::optional<QByteArray> inhalt = auspacken(zweiter, bericht->keys[1].second);
    ASSERT_TRUE(inhalt);
    // The content key is the same for every recipient; only its wrapping differs.
    EXPECT_EQ(inhalt, auspacken(kBob, bericht->keys[0].second));
    const QByteArray log = raw(*bericht->log);
    EXPECT_EQ(crypto::aesGcmOpen(*inhalt, log.left(12), log.mid(12)), "log");

    for (const std::optional<QString> &leer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const auto ohne = QCoro::waitFor(crypto().versiegelnBericht(QStringLiteral("Bericht"), leer, keys));
        ASSERT_TRUE(ohne);
        EXPECT_FALSE(ohne->log);
    }
    // With no recipient nobody could open the report, so none is made.
    EXPECT_FALSE(QCoro::waitFor(crypto().versiegelnBericht(QStringLiteral("Bericht"), {}, {})));
}

TEST_F(ChatCryptoTest, SealingFailsWithoutAUsableRecipientKey)
{
    // The empty text decodes to no bytes, 31 and 33 miss the key length by one on either side, and
    // "!!" is not base64.
    for (const QString &an : {QString(), b64(QByteArray(31, 'k')), b64(QByteArray(33, 'k')), QStringLiteral("!!")})
        EXPECT_FALSE(verschluesseln(QStringLiteral("x"), an)) << an.toStdString();
    EXPECT_FALSE(QCoro::waitFor(crypto().versiegelnBericht(QStringLiteral("x"), {}, {b64(QByteArray(31, 'k'))})));
}

TEST_F(ChatCryptoTest, EveryDamagedOrForeignBoxOpensToNull)
{
    const std::optional<ChatVersiegelt> v = verschluesseln(QStringLiteral("Hallo"), m_bobPub);
    ASSERT_TRUE(v);
    const QByteArray packung = raw(v->kCust);
    const QByteArray box = raw(v->body);
    ASSERT_EQ(packung.size(), 92);

    // Flips a single bit, the smallest damage that has to be noticed.
    auto gekippt = [](QByteArray bytes, qsizetype at) {
        bytes[at] = char(bytes[at] ^ 0x04);
        return b64(bytes);
    };
    // Offsets in the wrapped key: 3 lies in the ephemeral key (0 to 31), 35 in the nonce (32 to
    // 43), 50 in the encrypted content key (44 to 75), 91 is the last tag byte. The short cases
    // are one byte below the minimum: 32 + 12 + 16 = 60 for the wrapped key, 12 + 16 = 28 for the
    // box. The two base64 cases require strict decoding: a lenient decoder would skip the 'ä' and
    // open the box.
    const struct
    {
        const char *name;
        QString packung;
        QString box;
    } faelle[] = {
        {"empty wrapped key", {}, v->body},
        {"empty box", v->kCust, {}},
        {"wrapped key of 59 bytes", b64(packung.left(59)), v->body},
        {"box of 27 bytes", v->kCust, b64(box.left(27))},
        {"wrapped key for the support side", v->kSupp, v->body},
        {"ephemeral key flipped", gekippt(packung, 3), v->body},
        {"wrapping nonce flipped", gekippt(packung, 35), v->body},
        {"wrapped content key flipped", gekippt(packung, 50), v->body},
        {"wrapping tag flipped", gekippt(packung, 91), v->body},
        {"box nonce flipped", v->kCust, gekippt(box, 0)},
        {"ciphertext flipped", v->kCust, gekippt(box, 13)},
        {"box tag flipped", v->kCust, gekippt(box, box.size() - 1)},
        {"wrapped key not base64", v->kCust.left(40) + QStringLiteral("*") + v->kCust.mid(41), v->body},
        {"box not base64", v->kCust, QStringLiteral("ä") + v->body},
    };
    for (const auto &f : faelle) {
        EXPECT_FALSE(entschluesseln(f.packung, f.box)) << f.name;
        EXPECT_FALSE(entschluesselnBytes(f.packung, f.box)) << f.name;
    }
    // The undamaged pair still opens, so the refusals above come from the damage and not from a
    // lost key.
    EXPECT_EQ(entschluesseln(v->kCust, v->body), QStringLiteral("Hallo"));

    crypto().setStore(m_store); // a new process: nothing opens before the key is loaded
    // Opening does not load the key by itself; `oeffentlicher` below does, and then the same box
    // opens.
    EXPECT_FALSE(entschluesseln(v->kCust, v->body));
    EXPECT_FALSE(crypto().oeffner());
    ASSERT_TRUE(oeffentlicher());
    EXPECT_EQ(entschluesseln(v->kCust, v->body), QStringLiteral("Hallo"));
}

TEST_F(ChatCryptoTest, ASeedOfTheWrongLengthIsReplacedAndAnUnreadableStoreKeepsIt)
{
    // `neu` tells whether a fresh seed has to be written over the entry.
    const struct
    {
        const char *name;
        std::optional<QString> eintrag;
        bool neu;
    } faelle[] = {
        {"none yet", std::nullopt, true},
        {"empty", QString(), true},
        {"31 bytes", b64(QByteArray(31, 's')), true},
        {"33 bytes", b64(QByteArray(33, 's')), true},
        {"32 bytes", b64(kAlice), false},
    };
    for (const auto &f : faelle) {
        m_store->entries.clear();
        if (f.eintrag)
            m_store->entries.insert(ChatCrypto::kEintrag, *f.eintrag);
        // Writes are counted per row, while reads add up over the whole table for the check at the
        // end.
        m_store->writes = 0;
        crypto().setStore(m_store);
        const std::optional<QString> pub = oeffentlicher();
        ASSERT_TRUE(pub) << f.name;
        const QByteArray saat = raw(m_store->entries.value(ChatCrypto::kEintrag));
        EXPECT_EQ(saat.size(), 32) << f.name;
        EXPECT_EQ(m_store->writes, f.neu ? 1 : 0) << f.name;
        // Deriving the public key from the stored entry shows that the seed saved is the seed in
        // use.
        EXPECT_EQ(*pub, b64(crypto::x25519PublicKey(saat))) << f.name;
        EXPECT_EQ(oeffentlicher(), pub) << f.name << ": later calls use the same key";
    }
    // Five rows with two calls each, but one read per row.
    EXPECT_EQ(m_store->reads, 5) << "the loaded key is kept";
}

// Unlike a seed of the wrong length, a text that cannot be decoded is not replaced.
TEST_F(ChatCryptoTest, AStoreThatCannotBeReadOrWrittenGivesNoKeyAndWritesNothing)
{
    const struct
    {
        const char *name;
        bool failing;
        bool failWrites;
        QString eintrag;
        const char *zeile;
    } faelle[] = {
        {"locked key ring", true, false, {}, "CHATCRYPTO: kein Schluessel (Schluesselbund gesperrt)"},
        {"stored text not base64", false, false, QStringLiteral("kein*base64"),
         "CHATCRYPTO: kein Schluessel (gespeicherter Schluessel ist kein Base64)"},
        {"new seed not stored", false, true, {}, "CHATCRYPTO: kein Schluessel (Schluesselbund gesperrt)"},
    };
    for (const auto &f : faelle) {
        m_store->entries.clear();
        if (!f.eintrag.isEmpty())
            m_store->entries.insert(ChatCrypto::kEintrag, f.eintrag);
        m_store->failing = f.failing;
        m_store->failWrites = f.failWrites;
        crypto().setStore(m_store);
        // Created anew in each row, so the expected line must come from this row and not from an
        // earlier one with the same reason.
        const test::LogNotes notes;
        EXPECT_FALSE(oeffentlicher()) << f.name;
        EXPECT_FALSE(verschluesseln(QStringLiteral("x"), m_bobPub)) << f.name;
        EXPECT_TRUE(notes.lines().contains(QLatin1String(f.zeile))) << f.name << notes.lines().join('\n').toStdString();
        // A missing entry reads as the empty text, so this one comparison covers both "nothing
        // written" and "old text left alone".
        EXPECT_EQ(m_store->entries.value(ChatCrypto::kEintrag), f.eintrag) << f.name;
    }

    m_store->failWrites = false; // nothing was cached: the next call tries again
    m_store->entries.clear();
    EXPECT_TRUE(oeffentlicher());
}

TEST_F(ChatCryptoTest, AStoreThatStaysUnusableIsNotedOncePerReason)
{
    m_store->failing = true;
    crypto().setStore(m_store);
    const test::LogNotes notes;
    const auto zeilen = [&notes] {
        return notes.lines().filter(QStringLiteral("CHATCRYPTO: kein Schluessel")).size();
    };
    // Five failures for the same reason leave one line.
    for (int poll = 0; poll < 5; ++poll) // the chat asks at every poll
        EXPECT_FALSE(oeffentlicher());
    EXPECT_EQ(zeilen(), 1);

    m_store->failing = false; // another reason is a new state
    m_store->entries.insert(ChatCrypto::kEintrag, QStringLiteral("kein*base64"));
    EXPECT_FALSE(oeffentlicher());
    EXPECT_FALSE(oeffentlicher());
    EXPECT_EQ(zeilen(), 2);

    // Only a change from the last reason counts, so a reason seen earlier is noted again when it
    // returns.
    m_store->failing = true; // back to the first reason
    EXPECT_FALSE(oeffentlicher());
    EXPECT_EQ(zeilen(), 3);

    // It is the same store object, still failing; handing it over is what clears the remembered
    // reason.
    crypto().setStore(m_store); // a new store starts unnoted
    EXPECT_FALSE(oeffentlicher());
    EXPECT_EQ(zeilen(), 4);
}

TEST_F(ChatCryptoTest, OverlappingFirstCallsShareOneLoad)
{
    // Holds the store back until `finish`, so that both calls are under way before either can get
    // a key.
    QPromise<void> halt;
    halt.start();
    m_store->gate = halt.future();
    // QCoro tasks start running when called, so both are already waiting when the gate opens.
    // Waiting for one before `finish` would never return.
    QCoro::Task<std::optional<QString>> erster = crypto().oeffentlicher();
    QCoro::Task<std::optional<QString>> zweiter = crypto().oeffentlicher();
    halt.finish();
    const std::optional<QString> a = QCoro::waitFor(std::move(erster));
    const std::optional<QString> b = QCoro::waitFor(std::move(zweiter));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // Without a shared load each call would find no entry and create a seed of its own, and the
    // second write would replace a key already handed out.
    EXPECT_EQ(m_store->reads, 1);
    EXPECT_EQ(m_store->writes, 1);
}

} // namespace
