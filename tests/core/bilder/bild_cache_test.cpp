/*
 * Tests both sides of the picture cache: pictures kept within limits of bytes and number, the
 * least recently used leaving first, and live pictures kept as long as someone holds them. A
 * lookup finds either kind. The helper's picture has a known size, so the expected byte counts can
 * be worked out by hand.
 */
#include "core/bilder/bild_cache.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// 100 × 100 pixels of 4 bytes: 40,000 bytes.
QImage bild()
{
    QImage b(100, 100, QImage::Format_ARGB32);
    b.fill(Qt::blue);
    return b;
}

TEST(BildCacheTest, TheNumberOfPicturesIsLimitedLeastRecentlyUsedFirst)
{
    // Four pictures take 160,000 bytes, so only the number can push one out here.
    BildCache cache(1'000'000, 3);
    for (const char *key : {"a", "b", "c"})
        cache.insert(QString::fromLatin1(key), bild());
    // The lookup itself counts as use and leaves b the oldest when d comes.
    EXPECT_FALSE(cache.find(QStringLiteral("a")).isNull()) << "a is now the most recently used";
    cache.insert(QStringLiteral("d"), bild());
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.find(QStringLiteral("b")).isNull());
    EXPECT_FALSE(cache.find(QStringLiteral("a")).isNull());
    EXPECT_EQ(cache.bytes(), 3 * 40'000);
}

TEST(BildCacheTest, TheBytesAreLimitedToo)
{
    // Two pictures take 80,000 bytes and fit; a third makes 120,000, so a has to go.
    BildCache cache(100'000, 400);
    cache.insert(QStringLiteral("a"), bild());
    cache.insert(QStringLiteral("b"), bild());
    cache.insert(QStringLiteral("c"), bild());
    EXPECT_EQ(cache.count(), 2);
    EXPECT_TRUE(cache.find(QStringLiteral("a")).isNull());

    // 10 × 10 × 4 = 400 bytes replace b's 40,000, and b becomes newer than c.
    cache.insert(QStringLiteral("b"), QImage(10, 10, QImage::Format_ARGB32));
    EXPECT_EQ(cache.bytes(), 40'000 + 400) << "a replaced picture counts once";

    // 200 × 200 × 4 = 160,000 bytes, against a limit of 100,000.
    cache.insert(QStringLiteral("riesig"), QImage(200, 200, QImage::Format_ARGB32));
    EXPECT_TRUE(cache.find(QStringLiteral("riesig")).isNull()) << "larger than the whole limit";
    EXPECT_EQ(cache.count(), 2) << "and it pushes nothing out";

    // 40,400 bytes are held; dropping c, now the oldest, leaves 400.
    cache.setLimits(40'000, 400);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_FALSE(cache.find(QStringLiteral("b")).isNull()) << "lower limits apply at once, oldest first";
}

TEST(BildCacheTest, LivePicturesAreFoundUntilTheirLastHolderLetsGoOrAHardClear)
{
    BildCache cache(1'000'000, 1);
    // Each hold gives a number of its own, yet two holders of one key count as one live picture.
    const quint64 a1 = cache.lebendHalten(QStringLiteral("a"), bild());
    const quint64 a2 = cache.lebendHalten(QStringLiteral("a"), bild());
    cache.lebendHalten(QStringLiteral("b"), bild());
    EXPECT_EQ(cache.lebend(), 2);
    EXPECT_FALSE(cache.find(QStringLiteral("a")).isNull()) << "a poster shows it, though the cache never held it";

    cache.lebendLoslassen(QStringLiteral("a"), a1);
    EXPECT_EQ(cache.lebend(), 2);
    cache.lebendLoslassen(QStringLiteral("a"), a2);
    EXPECT_EQ(cache.lebend(), 1);
    EXPECT_TRUE(cache.find(QStringLiteral("a")).isNull());

    cache.insert(QStringLiteral("c"), bild());
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.lebend(), 1) << "an ordinary clear keeps the live pictures";

    // This number outlives the hard clear below and must not match the hold made after it.
    const quint64 alt = cache.lebendHalten(QStringLiteral("d"), bild());
    cache.clearLiveImages();
    EXPECT_EQ(cache.lebend(), 0);
    const quint64 neu = cache.lebendHalten(QStringLiteral("d"), bild());
    cache.lebendLoslassen(QStringLiteral("d"), alt);
    EXPECT_EQ(cache.lebend(), 1) << "a holder from before the hard clear cannot release a later one";
    cache.lebendLoslassen(QStringLiteral("d"), neu);
    EXPECT_EQ(cache.lebend(), 0);
}

} // namespace
