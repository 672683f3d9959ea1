/*
 * These tests cover what is remembered about the variants of a channel: the measured picture
 * quality, the variants excluded or chosen by hand, and the variant that played well. Each store
 * reads its own JSON file in init(), answers from memory afterwards and saves when a call really
 * changes something, which the write counters check. The quality store also serves as the
 * process-wide source of heights for bundling, read from another thread while it changes. Text and
 * JSON forms of a single measurement are tested apart, without files.
 */
#include "core/metadata/stream_quality.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "metadata_files.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <vector>

using namespace tolvek;
using test::CountedWrites;

namespace stream_quality_test {

// In 64 bits because 31 days are 2,678,400,000 ms, beyond a 32-bit int.
constexpr qint64 kTagMs = 24LL * 3600 * 1000;

// Multiplies before dividing, as 16 / 9 alone would be 1 in integers: 1080 gives 1920, 720 gives
// 1280. `interlaced` has three states: true, false and, when unset, not known.
StreamQuality gemessen(int height, int kbps, qint64 atMs = 0, std::optional<bool> interlaced = false)
{
    return {.width = height * 16 / 9, .height = height, .kbps = kbps, .interlaced = interlaced, .atMs = atMs};
}

class StreamQualityTest : public ::testing::Test
{
protected:
    test::TempAppRoot root;
    test::FakeClock clock;
    // The three paths are built from `root`, which therefore has to be declared first.
    QString qualityFile = root.supportFile(QStringLiteral("stream_quality.json"));
    QString auswahlFile = root.supportFile(QStringLiteral("variant_auswahl.json"));
    QString memoryFile = root.supportFile(QStringLiteral("good_variants.json"));
};

TEST(StreamQualityText, SummaryJoinsWhatIsKnown)
{
    struct Case
    {
        StreamQuality quality;
        const char16_t *summary;
    };
    // A part that is not known drops out together with its separator, and with neither height nor
    // rate the text is empty. An unknown scan type is shown as "p", like a progressive one. The
    // rate is rounded to one decimal: 3456 kbit/s becomes 3.5 Mbit/s.
    const Case cases[] = {
        {gemessen(1080, 4500), u"1080p · 4.5 Mbit/s"},
        {gemessen(1080, 0), u"1080p"},
        {gemessen(576, 2000, 0, true), u"576i · 2.0 Mbit/s"},
        {gemessen(720, 3456, 0, std::nullopt), u"720p · 3.5 Mbit/s"},
        {gemessen(0, 3000), u"3.0 Mbit/s"},
        {gemessen(0, -1), u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.quality.summary(), QString::fromUtf16(c.summary)) << c.quality.height << " " << c.quality.kbps;
}

TEST(StreamQualityText, OnlyAnObjectWithAHeightIsAMeasurement)
{
    const auto read = [](const char *json) { return StreamQuality::fromJson(nlohmann::ordered_json::parse(json)); };
    EXPECT_EQ(read(R"({"w":1920,"h":1080,"kbps":4500,"int":false,"at":7})"), gemessen(1080, 4500, 7));
    // A fraction in the height is cut off, and an unreadable rate costs only the rate.
    EXPECT_EQ(read(R"({"h":720.9,"kbps":"schnell"})"),
              (StreamQuality{.height = 720, .kbps = 0, .interlaced = std::nullopt}));
    // The height has to be a number above 0. An "int" that is present but no boolean rejects the
    // whole measurement, unlike a bad "kbps".
    for (const char *none : {R"({"w":1920})", R"({"h":0})", R"({"h":"1080"})", R"({"h":1080,"int":1})", "[1080]", "5"})
        EXPECT_FALSE(read(none).has_value()) << none;
    // The unset scan type is the case to watch: it has to come back as unset, not as false.
    const StreamQuality q = gemessen(1080, 4500, 9, std::nullopt);
    EXPECT_EQ(StreamQuality::fromJson(q.toJson()), q) << "a measurement reads back as it was written";
}

TEST_F(StreamQualityTest, RecordKeepsOnlySignificantChangesAndTheFileExpiresOldOnes)
{
    const qint64 jetzt = clock.nowMs();
    // Entry 1 is from now, 2 sits on the edge of 30 days, 3 is a day over it, 4 lacks a height and
    // the last one has a key that is no number.
    ASSERT_TRUE(test::writeMetadataFile(
        qualityFile, QStringLiteral(R"({"1":{"h":1080,"kbps":5000,"at":%1},"2":{"h":720,"at":%2},)"
                                    R"("3":{"h":720,"at":%3},"4":{"kbps":5000,"at":%1},"x":{"h":576,"at":%1}})")
                         .arg(jetzt)
                         .arg(jetzt - 30 * kTagMs)
                         .arg(jetzt - 31 * kTagMs)
                         .toUtf8()));
    // Created after the file is prepared, so that write is not counted. The 0 expected further
    // down covers init() as well: it drops expired entries without saving.
    CountedWrites writes(qualityFile);
    StreamQualityCache cache(&clock);
    QCoro::waitFor(cache.init());
    EXPECT_TRUE(cache.quality(2).has_value()) << "exactly 30 days old stays";
    EXPECT_FALSE(cache.quality(3).has_value()) << "31 days old is dropped";
    EXPECT_FALSE(cache.quality(4).has_value()) << "no height";

    // The rate is compared with the stored 5000: 5299 and 4701 are 299 away and ignored, 5300 is
    // 300 away and kept. An ignored value does not move the stored one.
    QCoro::waitFor(cache.record(1, gemessen(1080, 5299, jetzt + 1)));
    EXPECT_EQ(cache.quality(1)->kbps, 5000);
    QCoro::waitFor(cache.record(1, gemessen(1080, 4701, jetzt + 1)));
    EXPECT_EQ(writes.writes, 0) << "re-measuring the same picture writes nothing";
    QCoro::waitFor(cache.record(1, gemessen(1080, 5300, jetzt + 2)));
    EXPECT_EQ(cache.quality(1), gemessen(1080, 5300, jetzt + 2));
    // A different height is enough at the same rate, and a first measurement is stored even
    // without a rate. With the 5300 above that makes three saves.
    QCoro::waitFor(cache.record(1, gemessen(720, 5300, jetzt + 3)));
    QCoro::waitFor(cache.record(9, gemessen(2160, 0, jetzt + 4)));
    EXPECT_EQ(writes.writes, 3);

    const auto file = nlohmann::json::parse(test::metadataFileText(qualityFile));
    // Entries 1, 2 and 9 remain. What init() left out disappears from the file with the first
    // save.
    EXPECT_EQ(file.size(), 3u) << file.dump();
    EXPECT_EQ(
        file["1"],
        nlohmann::json::parse(
            QStringLiteral(R"({"w":1280,"h":720,"kbps":5300,"int":false,"at":%1})").arg(jetzt + 3).toStdString()));
}

TEST_F(StreamQualityTest, BeforeInitARecordStaysInMemory)
{
    StreamQualityCache cache(&clock);
    // Before init() the store does not know what its file holds, so a save would leave just the
    // entries recorded so far. The value can be read, but no file appears.
    QCoro::waitFor(cache.record(5, gemessen(1080, 1000, clock.nowMs())));
    EXPECT_EQ(cache.quality(5)->height, 1080);
    EXPECT_FALSE(QFile::exists(qualityFile));
}

TEST_F(StreamQualityTest, InitInstallsTheHeightsForTheBundlingOnOtherThreads)
{
    {
        // The inner block ends the store's life before the last check, which asks current() again
        // and must get an answer without a height.
        StreamQualityCache cache(&clock);
        QCoro::waitFor(cache.init());
        EXPECT_EQ(&MeasuredHeights::current(), &cache);
        // Recorded before the reader starts, because the reader counts a missing height as wrong.
        QCoro::waitFor(cache.record(7, gemessen(2160, 9000, clock.nowMs())));
        // Bundling reads while measurements arrive: the reader must see each height whole.
        std::atomic<bool> stop = false;
        std::atomic<int> wrong = 0;
        QThread *reader = QThread::create([&] {
            while (!stop) {
                const std::optional<int> h = MeasuredHeights::current().heightOf(7);
                if (!h || (*h != 2160 && *h != 1080))
                    ++wrong;
            }
        });
        reader->start();
        // The store changes in memory at once and grows past several rehashes; the writes coalesce.
        std::vector<QCoro::Task<>> records;
        // Id 7 alternates between two heights while 2000 other ids make the table grow. The last
        // round has i = 1999, which is odd, so 2160 is the final height of id 7.
        for (int i = 0; i < 2000; ++i) {
            records.push_back(cache.record(7, gemessen(i % 2 ? 2160 : 1080, 9000, clock.nowMs())));
            records.push_back(cache.record(1000 + i, gemessen(720, 9000, clock.nowMs())));
        }
        for (QCoro::Task<> &record : records)
            QCoro::waitFor(std::move(record));
        // The reader uses `stop`, `wrong` and the installed store, so it has to end before any of
        // them goes out of scope.
        stop = true;
        reader->wait();
        delete reader;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(QualityVariants::autoRank(u"Das Erste HD", 7), 2160) << "the last height measured";
    }
    EXPECT_FALSE(MeasuredHeights::current().heightOf(7).has_value()) << "a gone store is no longer asked";
}

TEST_F(StreamQualityTest, ExclusionsAndHandChoicesAreStoredInTheirOrder)
{
    CountedWrites writes(auswahlFile);
    VariantAuswahl auswahl;
    QCoro::waitFor(auswahl.init());
    QCoro::waitFor(auswahl.merkeHandWahl(QStringLiteral("zdf"), 21));
    // The last argument says whether the variant takes part in the automatic choice: false
    // excludes it, true takes the exclusion back.
    QCoro::waitFor(auswahl.setzen(QStringLiteral("ard"), 11, false));
    QCoro::waitFor(auswahl.setzen(QStringLiteral("ard"), 11, false));
    EXPECT_EQ(writes.writes, 2) << "the same exclusion twice writes once";
    QCoro::waitFor(auswahl.setzen(QStringLiteral("zdf"), 22, false));
    QCoro::waitFor(auswahl.merkeHandWahl(QStringLiteral("ard"), 12));
    QCoro::waitFor(auswahl.merkeHandWahl(QStringLiteral("ard"), 12));
    // Calls with an empty group are ignored. The four saves are the two hand choices and the two
    // exclusions that were not repeats.
    QCoro::waitFor(auswahl.setzen(QString(), 1, false));
    QCoro::waitFor(auswahl.merkeHandWahl(QString(), 1));
    EXPECT_EQ(writes.writes, 4);
    // "zdf" was touched first but stands second: groups with exclusions come in the order of their
    // first exclusion, ahead of those with only a hand choice.
    EXPECT_EQ(test::metadataFileText(auswahlFile), R"({"ard":{"aus":[11],"wahl":12},"zdf":{"aus":[22],"wahl":21}})");
    EXPECT_FALSE(auswahl.imAutomatik(QStringLiteral("ard"), 11));
    EXPECT_TRUE(auswahl.imAutomatik(QStringLiteral("ard"), 12));
    EXPECT_EQ(auswahl.handWahl(QStringLiteral("kika")), 0);

    // The last exclusion taken back: the group keeps only its hand choice, behind the groups with exclusions.
    QCoro::waitFor(auswahl.setzen(QStringLiteral("ard"), 11, true));
    EXPECT_EQ(test::metadataFileText(auswahlFile), R"({"zdf":{"aus":[22],"wahl":21},"ard":{"wahl":12}})");

    // A second instance reads the file afresh, so these answers come from disk and not from the
    // memory of the first.
    VariantAuswahl gelesen;
    QCoro::waitFor(gelesen.init());
    EXPECT_FALSE(gelesen.imAutomatik(QStringLiteral("zdf"), 22));
    EXPECT_EQ(gelesen.handWahl(QStringLiteral("ard")), 12);
}

TEST_F(StreamQualityTest, AGroupWithoutHandChoiceGoesWithItsLastExclusion)
{
    // In group "a" the text "2" is left out, while 3.0 counts as 3.
    ASSERT_TRUE(
        test::writeMetadataFile(auswahlFile, R"({"a":{"aus":[1,"2",3.0]},"b":{"aus":[]},"c":7,"d":{"aus":[4]}})"));
    VariantAuswahl auswahl;
    QCoro::waitFor(auswahl.init());
    EXPECT_FALSE(auswahl.imAutomatik(QStringLiteral("a"), 3));
    EXPECT_TRUE(auswahl.imAutomatik(QStringLiteral("a"), 2));
    QCoro::waitFor(auswahl.setzen(QStringLiteral("d"), 4, true));
    // "d" has neither an exclusion nor a hand choice left and vanishes. The same save drops "b"
    // and "c", which held nothing usable, and writes the cleaned list of "a".
    EXPECT_EQ(test::metadataFileText(auswahlFile), R"({"a":{"aus":[1,3]}})");
}

TEST_F(StreamQualityTest, TheVariantThatPlayedWellIsRememberedPerGroup)
{
    ASSERT_TRUE(test::writeMetadataFile(memoryFile, R"({"ard":11,"zdf":"21","kika":31.0})"));
    CountedWrites writes(memoryFile);
    VariantMemory memory;
    QCoro::waitFor(memory.init());
    EXPECT_EQ(memory.goodFor(QStringLiteral("ard")), 11);
    EXPECT_EQ(memory.goodFor(QStringLiteral("zdf")), 0);
    // None of the three calls changes anything: 11 is already stored, the text entry of "zdf" was
    // never taken over, and an empty group is ignored.
    QCoro::waitFor(memory.remember(QStringLiteral("ard"), 11));
    QCoro::waitFor(memory.forget(QStringLiteral("zdf")));
    QCoro::waitFor(memory.remember(QString(), 5));
    EXPECT_EQ(writes.writes, 0) << "nothing changed";
    QCoro::waitFor(memory.remember(QStringLiteral("ard"), 12));
    // This counts as a change because 31.0 was read as a valid id. The unreadable "zdf" is gone
    // from the file as well.
    QCoro::waitFor(memory.forget(QStringLiteral("kika")));
    EXPECT_EQ(writes.writes, 2);
    EXPECT_EQ(test::metadataFileText(memoryFile), R"({"ard":12})");
}

} // namespace stream_quality_test
