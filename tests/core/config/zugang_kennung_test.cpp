/*
 * Checks that zugangKennungFuer turns four access fields into a stable 32-digit lower-case hex id,
 * by comparing ids of different spellings and one known digest.
 */
#include "core/config/zugang_kennung.h"

#include <gtest/gtest.h>

using namespace tolvek;

TEST(ZugangKennung, IgnoresCaseOfHostAndPlaylistButNotOfTheUser)
{
    const QString base = zugangKennungFuer(QStringLiteral("xtream"), QStringLiteral("http://tv.example"),
                                           QStringLiteral("Anna"), QStringLiteral("http://list.example/a.m3u"));
    // 32 hex digits stand for 16 bytes, the first half of a SHA-256 digest.
    EXPECT_EQ(base.size(), 32);
    EXPECT_EQ(base, base.toLower());
    // Spaces around the host and the user are dropped as well, though the case of the user still
    // counts.
    EXPECT_EQ(base, zugangKennungFuer(QStringLiteral("xtream"), QStringLiteral(" HTTP://TV.Example "),
                                      QStringLiteral(" Anna "), QStringLiteral("http://LIST.example/A.m3u")));
    EXPECT_NE(base, zugangKennungFuer(QStringLiteral("xtream"), QStringLiteral("http://tv.example"),
                                      QStringLiteral("anna"), QStringLiteral("http://list.example/a.m3u")));
    EXPECT_NE(base, zugangKennungFuer(QStringLiteral("m3u"), QStringLiteral("http://tv.example"),
                                      QStringLiteral("Anna"), QStringLiteral("http://list.example/a.m3u")));
}

// Empty fields keep their separators: "xtream" and three empty fields are joined to "xtream|||"
// before hashing.
TEST(ZugangKennung, IsTheStartOfTheSha256OfTheJoinedFields)
{
    // sha256("xtream|||") computed independently.
    EXPECT_EQ(zugangKennungFuer(QStringLiteral("xtream"), {}, {}, {}),
              QStringLiteral("e89f8e131a7168dc78ec0a2c245b95cb"));
}
