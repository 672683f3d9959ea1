/*
 * Checks the arena that holds the texts of big catalog lists: what is stored reads back unchanged,
 * repeated texts are kept once, and records stay usable after their builder is gone. A
 * CatalogArenaBuilder takes texts and gives back ArenaText handles or numbers of shared strings,
 * which a LiveChannel record then refers to. Two tests look beneath the values, at addresses and
 * at the heap, to see how blocks are laid out and what copying a list costs.
 */
#include "core/models/catalog_arena_builder.h"
#include "core/models/live_channel.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

using namespace tolvek;
using namespace std::string_view_literals;

namespace {

// Bytes in use from the ordinary heap plus those malloc mapped separately. Both are needed because
// large blocks, such as that of a long list, are usually mapped. The figure covers more than the
// test's own objects, so only the difference between two readings is of use.
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

// Lengths around the one-byte length header and past a block; texts of any script.
TEST(CatalogArena, KeepsTextsOfEveryLengthAsGiven)
{
    const std::string texts[] = {
        "",
        "a",
        std::string(254, 'a'),
        std::string(255, 'b'),
        std::string(256, 'c'),
        std::string(70'000, 'd'),
        "\xC3\x84rzte TV \xE2\x98\x85",
        "\xF0\x9F\x98\x80 Sender",
    };
    CatalogArenaBuilder builder;
    std::vector<ArenaText> stored;
    for (const std::string &text : texts)
        stored.push_back(builder.text(text));
    // Reading starts after all texts are stored, so a later text that overwrote an earlier one
    // would show.
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(stored[i].utf8(), texts[i]) << i;
        EXPECT_EQ(stored[i].toString(), QString::fromStdString(texts[i])) << i;
        EXPECT_TRUE(stored[i].toOptional().has_value()) << i;
    }
    // No text and an empty text are different: a default handle and an empty optional give no
    // value, while an optional that holds a null QString gives an empty text.
    EXPECT_FALSE(ArenaText().toOptional().has_value());
    EXPECT_FALSE(builder.text(std::optional<QString>()).toOptional().has_value());
    EXPECT_EQ(builder.text(std::optional<QString>(QString())).toOptional(), QString());
}

// A big list's texts fill blocks of huge pages, each of which begins on a huge page.
TEST(CatalogArena, TextsOfABigListReadBackAcrossItsHugeBlocks)
{
    constexpr size_t kHuge = size_t(2) << 20;
    CatalogArenaBuilder builder;
    std::vector<ArenaText> stored;
    // The number makes each text unique and the tail varies its length: 27 becomes "27" and 27
    // times the letter b. Block ends thus meet texts of many lengths.
    const auto textNumber = [](size_t i) { return std::to_string(i) + std::string(i % 200, char('a' + i % 26)); };
    for (size_t i = 0; i < 100'000; ++i)
        stored.push_back(builder.text(textNumber(i)));
    int blockStarts = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i].utf8(), textNumber(i)) << i;
        // These texts are short enough for a one-byte length header, which stands just before the
        // data. The first text of a block therefore has its header, not its data, on the 2 MB
        // boundary.
        blockStarts += reinterpret_cast<quintptr>(stored[i].utf8().data() - 1) % kHuge == 0 ? 1 : 0;
    }
    // About 10 MB: the 2 MB block and at least one of 4 MB.
    EXPECT_GE(blockStarts, 2);

    // A list that tells its size gets its block of huge pages at once, not after megabytes of small ones.
    CatalogArenaBuilder told;
    // Announces 3 MB, more than one huge page.
    told.expectTextBytes(size_t(3) << 20);
    size_t firstOnHugePage = 0;
    // Up to 99 texts may miss the boundary, about 10 KB, which leaves room for a small first block
    // but not for megabytes of them.
    while (reinterpret_cast<quintptr>(told.text(std::string(100, 'x')).utf8().data() - 1) % kHuge != 0)
        ASSERT_LT(++firstOnHugePage, 100u);
}

TEST(CatalogArena, RepeatedTextsAreKeptOnce)
{
    CatalogArenaBuilder builder;
    // shared() returns a number for a text: equal texts get the same one in either encoding, and 0
    // stands for no text.
    const quint32 five = builder.shared("5"sv);
    EXPECT_EQ(builder.shared(QStringLiteral("5")), five);
    EXPECT_NE(builder.shared("50"sv), five);
    EXPECT_EQ(builder.shared(std::optional<QString>()), 0u);
    EXPECT_EQ(builder.sharedText("mkv").utf8().data(), builder.sharedText("mkv").utf8().data());

    const LiveChannel a(builder, {.streamId = 1, .name = builder.text("A"sv), .categoryId = five});
    const LiveChannel b(builder, {.streamId = 2, .name = builder.text("B"sv), .categoryId = five});
    EXPECT_EQ(a.categoryId(), QStringLiteral("5"));
    // Equal data pointers show that both results share one buffer; equal contents alone would not
    // prove it.
    EXPECT_EQ(a.categoryId()->constData(), b.categoryId()->constData()) << "one string for both";
    EXPECT_FALSE(LiveChannel(builder, {.streamId = 3}).categoryId().has_value());
}

// A record outlives its list and the builder of its arena.
TEST(CatalogArena, RecordsKeepTheirArenaAlive)
{
    LiveChannel kept;
    {
        CatalogArenaBuilder builder(QStringLiteral("http://h/live/u/p/"));
        const ArenaText ts = builder.sharedText("ts");
        QList<LiveChannel> list;
        for (int i = 0; i < 5000; ++i)
            list.append(LiveChannel(builder, {.streamId = i, .name = builder.text(std::to_string(i)), .address = ts}));
        // This copy is all that is left after the brace, where the list, the builder and the
        // handle go.
        kept = list[4321];
    }
    EXPECT_EQ(kept.name(), QStringLiteral("4321"));
    // The address is put together on request from the builder's prefix, the stream id and the
    // stored ending, so the prefix has to survive as well.
    EXPECT_EQ(kept.url(), QStringLiteral("http://h/live/u/p/4321.ts"));
}

TEST(CatalogArena, CopyingAListAllocatesNothingPerItem)
{
    constexpr int kCount = 100'000;
    CatalogArenaBuilder builder(QStringLiteral("http://h/live/u/p/"));
    const ArenaText ts = builder.sharedText("ts");
    QList<LiveChannel> list;
    list.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        list.append(LiveChannel(builder, {.streamId = i,
                                          .name = builder.text("Sender " + std::to_string(i)),
                                          .address = ts,
                                          .logo = builder.text("http://logo.example/" + std::to_string(i) + ".png"),
                                          .categoryId = builder.shared(std::to_string(i % 50))}));

    const qint64 before = heapBytes();
    // Built from iterators to get a real copy of the items; copying the QList itself would just
    // share its data and measure nothing.
    const QList<LiveChannel> copy(list.cbegin(), list.cend());
    const qint64 grown = heapBytes() - before;
    // Room for the item array and 64 KB to spare. Even 16 bytes allocated per item would add
    // 1,600,000 bytes and break the limit.
    EXPECT_LT(grown, qint64(kCount * sizeof(LiveChannel)) + 64 * 1024);
    EXPECT_EQ(copy[kCount - 1].name(), QStringLiteral("Sender 99999"));
    EXPECT_EQ(copy[kCount - 1].categoryId(), QStringLiteral("49"));
}
