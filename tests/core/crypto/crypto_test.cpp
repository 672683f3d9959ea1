#include "core/crypto/crypto.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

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
        {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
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
    EXPECT_TRUE(crypto::constantTimeEquals({}, {}));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", {}));
}

} // namespace
