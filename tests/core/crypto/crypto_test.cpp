/*
 * Checks the crypto functions against published test vectors, with malformed input, with the
 * library unavailable and when several threads use it first at the same time. Failure is expected
 * as an empty result, false or no value, which callers have to test for. The vectors are written
 * as hex text and compared in that form, while keys and signatures are decoded to bytes before
 * use.
 */
#include "core/crypto/crypto.h"
#include "support/openssl_unavailable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tolvek;

namespace {

// The cases differ in the iteration count alone, so a loop that runs once too often or too seldom
// shows at 1 against 2, and 4096 covers a long run.
TEST(CryptoPbkdf2, MatchesTheKnownVectorsOfHmacSha256)
{
    const struct
    {
        const char *password;
        const char *salt;
        int iterations;
        qsizetype bytes;
        const char *hex;
    } faelle[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(crypto::pbkdf2Sha256(f.password, f.salt, f.iterations, f.bytes).toHex(), QByteArray(f.hex))
            << f.iterations;
    EXPECT_TRUE(crypto::pbkdf2Sha256("pw", "salt", 0, 32).isEmpty()) << "no iterations";
    EXPECT_TRUE(crypto::pbkdf2Sha256("pw", "salt", 1, 0).isEmpty()) << "no key";
}

TEST(CryptoConstantTime, EqualOnlyForTheSameBytes)
{
    EXPECT_TRUE(crypto::constantTimeEquals("abc", "abc"));
    // Two empty values are equal as long as the library is there; the test without it expects the
    // opposite.
    EXPECT_TRUE(crypto::constantTimeEquals({}, {}));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", {}));
}

// QByteArray::fromHex skips characters that are not hex digits, so a typing error in a vector
// shortens the data instead of raising an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(CryptoX25519, MatchesTheKeysAndSecretOfRfc7748)
{
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const QByteArray alicePub = crypto::x25519PublicKey(alice);
    const QByteArray bobPub = crypto::x25519PublicKey(bob);
    EXPECT_EQ(alicePub.toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(bobPub.toHex(), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    // Already hex text, unlike the decoded keys above. Both directions must give it, since each
    // side combines its own private key with the other's public key.
    const QByteArray shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    EXPECT_EQ(crypto::x25519SharedSecret(alice, bobPub).toHex(), shared);
    EXPECT_EQ(crypto::x25519SharedSecret(bob, alicePub).toHex(), shared);

    // Keys have to be exactly 32 bytes; 31 bytes give an empty result for a private key and for a
    // peer key alike.
    EXPECT_TRUE(crypto::x25519PublicKey(alice.left(31)).isEmpty());
    EXPECT_TRUE(crypto::x25519SharedSecret(alice, bobPub.left(31)).isEmpty());
    EXPECT_TRUE(crypto::x25519SharedSecret(alice, QByteArray(32, '\0')).isEmpty()) << "a small-order peer key";
}

TEST(CryptoHkdf, MatchesTheVectorsOfRfc5869)
{
    // 42 bytes of output need two SHA-256 blocks of 32 bytes, so the vectors also cover chaining
    // the second block to the first and cutting it to 10 bytes.
    const QByteArray ikm(22, '\x0b');
    EXPECT_EQ(crypto::hkdfSha256(ikm, hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42).toHex(),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(crypto::hkdfSha256(ikm, {}, {}, 42).toHex(),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8")
        << "empty salt and info";
    EXPECT_TRUE(crypto::hkdfSha256(ikm, {}, {}, 0).isEmpty());
}

TEST(CryptoEd25519, AcceptsTheSignaturesOfRfc8032AndNothingElse)
{
    const QByteArray key1 = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig1 = hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e"
                                "39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const QByteArray key2 = hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray sig2 = hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f"
                                "3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    // The first vector signs an empty message, which is valid input and must not be taken for a
    // failure.
    EXPECT_TRUE(crypto::ed25519Verify(key1, {}, sig1));
    EXPECT_TRUE(crypto::ed25519Verify(key2, hex("72"), sig2));

    QByteArray flipped = sig2;
    // Byte 5 lies in the first half of the 64-byte signature; changing its lowest bit has to be
    // enough for a refusal.
    flipped[5] = char(flipped[5] ^ 0x01);
    EXPECT_FALSE(crypto::ed25519Verify(key2, hex("72"), flipped));
    EXPECT_FALSE(crypto::ed25519Verify(key2, hex("73"), sig2)) << "another message";
    EXPECT_FALSE(crypto::ed25519Verify(key1, hex("72"), sig2)) << "another key";
    // Wrong lengths are refused as well: 31 instead of 32 bytes for the key, 63 instead of 64 for
    // the signature.
    EXPECT_FALSE(crypto::ed25519Verify(key2.left(31), hex("72"), sig2));
    EXPECT_FALSE(crypto::ed25519Verify(key2, hex("72"), sig2.left(63)));
}

// Without libcrypto every function answers its failure, never an empty success: no digest, key, secret or random
// bytes, no signature accepted, nothing sealed or opened, no two values equal; a wipe still overwrites the secret.
TEST(CryptoWithoutTheLibrary, EveryFunctionAnswersItsFailure)
{
    // The file and the sealed text are made while the library still works. Later failures to hash
    // the file or open the text then come from the library being unavailable, not from bad input.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    const QByteArray key(crypto::kAesGcmKeyBytes, 'k');
    const QByteArray nonce(crypto::kAesGcmNonceBytes, 'n');
    const QByteArray sealed = crypto::aesGcmSeal(key, nonce, "plain").value_or(QByteArray());
    ASSERT_FALSE(sealed.isEmpty());

    // From here to the end of the test the functions have to manage without the library.
    test::OpenSslUnavailable unavailable;
    EXPECT_TRUE(crypto::randomBytes(16).isEmpty());
    EXPECT_TRUE(crypto::sha256("a").isEmpty());
    EXPECT_FALSE(crypto::sha256File(file));
    EXPECT_TRUE(crypto::pbkdf2Sha256("pw", "salt", 1, 32).isEmpty());
    // Even identical bytes count as different now, so a check that cannot be carried out ends as a
    // mismatch.
    EXPECT_FALSE(crypto::constantTimeEquals("same", "same"));
    EXPECT_FALSE(crypto::constantTimeEquals({}, {}));
    EXPECT_TRUE(crypto::x25519PublicKey(QByteArray(crypto::kX25519Bytes, 's')).isEmpty());
    EXPECT_TRUE(crypto::x25519SharedSecret(QByteArray(crypto::kX25519Bytes, 's'), QByteArray(crypto::kX25519Bytes, 'p'))
                    .isEmpty());
    EXPECT_TRUE(crypto::hkdfSha256("key", "salt", "info", 32).isEmpty());
    EXPECT_FALSE(crypto::ed25519Verify(QByteArray(crypto::kEd25519PublicBytes, 'k'), "m",
                                       QByteArray(crypto::kEd25519SignatureBytes, 's')));
    EXPECT_FALSE(crypto::aesGcmSeal(key, nonce, "plain"));
    EXPECT_FALSE(crypto::aesGcmOpen(key, nonce, sealed));
    // The bare name without a version number is the answer when there is no library to ask.
    EXPECT_EQ(crypto::openSslVersion(), QStringLiteral("OpenSSL"));

    QByteArray secret("secret");
    crypto::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
}

// The library is loaded on the first use; several threads that use it first at the same moment all get it. Run in
// a process of its own, where nothing has used it before.
TEST(CryptoDeathTest, ThreadsThatUseTheLibraryFirstAtOnceAllGetIt)
{
    // The "threadsafe" style starts the test program anew for the child. The "fast" style would
    // fork this process, in which earlier tests have already loaded the library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends through _Exit, without destructors or exit handlers, and with code 0 only if
    // all eight digests were right. The empty pattern accepts whatever it prints.
    EXPECT_EXIT(
        {
            std::atomic<bool> go = false;
            std::atomic<int> good = 0;
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&] {
                    // Holds the threads back until all have been created, so that their first
                    // calls come as close together as possible.
                    while (!go)
                        std::this_thread::yield();
                    // A thread that did not get the library receives an empty digest and is not
                    // counted.
                    if (crypto::sha256("abc").toHex() ==
                        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
                        ++good;
                });
            go = true;
            for (std::thread &t : threads)
                t.join();
            std::_Exit(good == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
