/*
 * Seals texts with AES-256-GCM into base64 blobs and opens them again. Sealing draws its nonce
 * from a function given to the constructor, so a test can pin the nonce and compare with a known
 * answer, or keep the default source and expect two seals to differ. Opening is static and needs
 * no such function, because the nonce travels at the front of the blob. Both directions report
 * failure through an empty optional.
 */
#include "core/crypto/crypto.h"
#include "core/sync/sealed_blob.h"
#include "known_answers.h"

#include <gtest/gtest.h>

using namespace tolvek;
using test::knownHex;
using test::knownText;

namespace {

// The nonce source ignores the length it is asked for and returns the given bytes on every call,
// which makes seal repeatable and lets a test hand in a nonce of the wrong size.
SealedBlob fixedNonce(QByteArray nonce)
{
    return SealedBlob([nonce](qsizetype) { return nonce; });
}

TEST(SealedBlobTest, SealsAndOpensTheBlobOfTheOtherDevices)
{
    const QByteArray key = knownHex("line", "key");
    const QString plain = knownText("blob", "plain");
    const QString blob = knownText("blob", "blob");

    EXPECT_EQ(fixedNonce(knownHex("blob", "nonce")).seal(key, plain), blob);
    EXPECT_EQ(SealedBlob::open(key, blob), plain);
}

TEST(SealedBlobTest, EverySealTakesAFreshNonceAndKeepsNonLatinText)
{
    const QByteArray key = crypto::sha256("k");
    const QString plain = QStringLiteral("{\"name\":\"Ölçü 東京 😀\"}");
    const std::optional<QString> first = SealedBlob().seal(key, plain);
    const std::optional<QString> second = SealedBlob().seal(key, plain);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(SealedBlob::open(key, *first), plain);
    EXPECT_EQ(SealedBlob::open(key, *second), plain);
    EXPECT_EQ(SealedBlob::open(key, *SealedBlob().seal(key, QString())), QString()) << "an empty text is a text";
}

TEST(SealedBlobTest, NothingWithoutAUsableNonceOrKey)
{
    EXPECT_FALSE(fixedNonce({}).seal(crypto::sha256("k"), QStringLiteral("x"))) << "random source failed";
    EXPECT_FALSE(fixedNonce(QByteArray(11, 'n')).seal(crypto::sha256("k"), QStringLiteral("x")));
    EXPECT_FALSE(SealedBlob().seal(QByteArray(16, 'k'), QStringLiteral("x"))) << "not an AES-256 key";
}

TEST(SealedBlobTest, OpensToNothingForEveryDamage)
{
    const QByteArray key = crypto::sha256("k");
    const SealedBlob sealer = fixedNonce(QByteArray(12, '\x07'));
    const QByteArray raw = QByteArray::fromBase64(sealer.seal(key, QStringLiteral("hallo"))->toLatin1());
    const auto base64 = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    QByteArray flippedTag = raw;
    flippedTag[flippedTag.size() - 1] = char(flippedTag.back() ^ 0x01);
    // Sealed properly, but the plain bytes are not UTF-8.
    const QByteArray notUtf8 = QByteArray(12, '\x07') + *crypto::aesGcmSeal(key, QByteArray(12, '\x07'), "\xff\xfe");

    // A blob is 12 nonce bytes, the ciphertext and 16 tag bytes, so "hallo" gives 12 + 5 + 16 =
    // 33. 27 bytes is one short of the smallest possible blob; nonce and tag alone reach 28, but
    // the tag no longer matches once the ciphertext is gone.
    const struct
    {
        const char *what;
        QByteArray key;
        QString blob;
    } cases[] = {
        {"27 bytes", key, base64(QByteArray(27, 'x'))},
        {"nonce and tag only", key, base64(raw.left(12) + raw.right(16))},
        {"a flipped tag bit", key, base64(flippedTag)},
        {"the wrong key", crypto::sha256("other"), base64(raw)},
        {"not base64", key, QStringLiteral("AAEC*@!")},
        {"non-Latin characters", key, QStringLiteral("AAECAwQFBgcICQoL東京")},
        {"invalid UTF-8 inside", key, base64(notUtf8)},
        {"empty", key, QString()},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(SealedBlob::open(c.key, c.blob)) << c.what;
    EXPECT_EQ(SealedBlob::open(key, base64(raw)), QStringLiteral("hallo")) << "the undamaged blob opens";
}

} // namespace
