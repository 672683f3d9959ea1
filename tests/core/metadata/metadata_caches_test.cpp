/*
 * Tests the caches for ratings, genres and release dates: what they read from their file, what
 * they write back and which entries stay once the bound is exceeded. A typical test lays down a
 * file in a temporary app root, awaits init, puts entries, awaits save and then reads the JSON or
 * opens a second cache, as after a restart. The init has to come first, since a cache that has not
 * looked for its file writes nothing. The tests of the bound run the same steps over a table with
 * one case for each cache, and held workers make overlapping reads and saves repeatable.
 */
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/utils/safe_file.h"
#include "core/xtream/release_date_cache.h"
#include "metadata_files.h"
#include "support/held_file_worker.h"
#include "support/held_worker_pool.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>

using namespace tolvek;

using test::CountedWrites;
using test::HeldFileWorker;

namespace {

// Writes straight to the path without the safe-file calls, so a test can lay down damaged content.
// A failed open ends this helper but not the calling test, which runs on marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

nlohmann::json fileJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Parses without exceptions: broken JSON gives a discarded value and an unreadable file gives
    // null above. Neither equals an expected object, so the comparison fails instead of the test
    // throwing.
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

// One of the three caches, seen through what its bound concerns: an entry put for a film and found again.
struct BoundedCache
{
    std::function<void(qint64)> put;
    std::function<bool(qint64)> has;
    std::function<QCoro::Task<>()> init;
    std::function<QCoro::Task<>()> save;
};

template <class Cache> BoundedCache bounded(std::shared_ptr<Cache> cache, std::function<void(Cache &, qint64)> put,
                                            std::function<bool(const Cache &, qint64)> has)
{
    // Each of the four functions holds a share of the cache, so it lives as long as the
    // BoundedCache or a copy of it.
    return {[cache, put](qint64 id) { put(*cache, id); }, [cache, has](qint64 id) { return has(*cache, id); },
            [cache] { return cache->init(); }, [cache] { return cache->save(); }};
}

struct BoundCase
{
    const char *name;
    // The bound is the standard number of entries a cache keeps, the ceiling the number it reads
    // back from a file; the second may be the larger one.
    std::function<BoundedCache(qsizetype bound, qsizetype loadCeiling)> make;
};

const BoundCase kBoundCases[] = {
    {"ratings",
     [](qsizetype bound, qsizetype loadCeiling) {
         // The cache type has to be named here, because a lambda does not let the compiler deduce
         // the parameters of a std::function.
         return bounded<FskCache>(
             std::make_shared<FskCache>(bound, loadCeiling), [](FskCache &c, qint64 id) { c.putMovie(id, 12); },
             [](const FskCache &c, qint64 id) { return c.hasMovie(id); });
     }},
    {"genres",
     [](qsizetype bound, qsizetype loadCeiling) {
         // The same text again, as a repeated look-up gives it.
         return bounded<GenreCache>(
             std::make_shared<GenreCache>(bound, loadCeiling), [](GenreCache &c, qint64 id) { c.put(id, QStringLiteral("Drama")); },
             [](const GenreCache &c, qint64 id) { return c.has(id); });
     }},
    {"release dates",
     [](qsizetype bound, qsizetype loadCeiling) {
         return bounded<ReleaseDateCache>(
             std::make_shared<ReleaseDateCache>(bound, loadCeiling),
             [](ReleaseDateCache &c, qint64 id) { c.put(id, QDate(2021, 3, 7)); },
             [](const ReleaseDateCache &c, qint64 id) { return c.has(id); });
     }},
};

class MetadataCacheTest : public ::testing::Test
{
protected:
    test::TempAppRoot root;
    // The initialisers use root, so root has to stay declared above the two paths.
    QString fskFile = root.supportFile(QStringLiteral("fsk_ratings.json"));
    QString genreFile = root.supportFile(QStringLiteral("genres.json"));
};

TEST_F(MetadataCacheTest, AFilmWithoutGermanRatingIsDoneButHasNoAge)
{
    FskCache cache;
    QCoro::waitFor(cache.init());
    // No rating is stored as -1: the film counts as looked up, while movieFsk gives no value.
    // Without the entry it could not be told from a film that was not asked for yet.
    cache.putMovie(1234, std::nullopt);
    cache.putMovie(55, 12);
    cache.putSeries(77, 16);
    EXPECT_TRUE(cache.hasMovie(1234));
    EXPECT_FALSE(cache.movieFsk(1234).has_value());
    EXPECT_FALSE(cache.hasSeries(1234)) << "films and series have keys of their own";
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(fskFile), nlohmann::json::parse(R"({"m1234":-1,"m55":12,"s77":16})"));

    FskCache next;
    QCoro::waitFor(next.init());
    EXPECT_TRUE(next.hasMovie(1234));
    EXPECT_FALSE(next.movieFsk(1234).has_value());
    EXPECT_EQ(next.movieFsk(55), 12);
    EXPECT_EQ(next.seriesFsk(77), 16);
    EXPECT_FALSE(next.hasSeries(78));
}

TEST_F(MetadataCacheTest, RatingsReadEveryIntegerMemberAsItStands)
{
    // The members differ in name and in type. The x3 is kept although it is neither film nor
    // series and is found through lookup; m8 is 2 to the power of 32, too large for a 32-bit int,
    // and is skipped like the text, the fraction, the null and the list.
    writeFile(fskFile, R"({"m1":12,"s2":-1,"x3":99,"m4":"12","m5":12.5,"m6":null,"m7":[6],"m8":4294967296})");
    FskCache cache;
    QCoro::waitFor(cache.init());
    EXPECT_EQ(cache.movieFsk(1), 12);
    EXPECT_TRUE(cache.hasSeries(2));
    EXPECT_EQ(cache.lookup(QStringLiteral("x3")), 99);
    for (qint64 skipped : {4, 5, 6, 7, 8})
        EXPECT_FALSE(cache.hasMovie(skipped)) << skipped;
}

TEST_F(MetadataCacheTest, AnInvalidRatingsFileLoadsEmptyAndTheNextSaveReplacesIt)
{
    // The trailing comma makes the whole text invalid, so the readable m1 is not rescued from it,
    // and there is no backup beside it.
    writeFile(fskFile, R"({"m1":12,)");
    FskCache cache;
    QCoro::waitFor(cache.init());
    EXPECT_FALSE(cache.hasMovie(1));
    cache.putMovie(2, 6);
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(fskFile), nlohmann::json::parse(R"({"m2":6})"));
}

TEST_F(MetadataCacheTest, ADamagedFileGivesWayToItsBackup)
{
    writeFile(fskFile, "{\"m1\":");
    writeFile(fskFile + QStringLiteral(".bak"), R"({"m1":18})");
    FskCache cache;
    QCoro::waitFor(cache.init());
    EXPECT_EQ(cache.movieFsk(1), 18);
}

TEST_F(MetadataCacheTest, NothingIsWrittenBeforeTheFileWasLookedFor)
{
    FskCache cache;
    cache.putMovie(1, 12);
    QCoro::waitFor(cache.save());
    // Waits until file work that save might have queued is through; otherwise the check could run
    // before a wrong write lands.
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_FALSE(QFile::exists(fskFile));
}

TEST_F(MetadataCacheTest, AFailedWriteKeepsTheEntriesForTheNextSave)
{
    FskCache cache;
    QCoro::waitFor(cache.init());
    CountedWrites counted(fskFile);
    // Makes the rename over the target fail, the last step of a write, so the target file does not
    // appear.
    counted.failing = true;
    cache.putMovie(1, 6);
    QCoro::waitFor(cache.save());
    EXPECT_FALSE(QFile::exists(fskFile));
    EXPECT_EQ(cache.movieFsk(1), 6);

    counted.failing = false;
    // Nothing was put since the failed save, so this one writes only if the cache still counts
    // itself as unsaved.
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(fskFile), nlohmann::json::parse(R"({"m1":6})"));
}

TEST_F(MetadataCacheTest, GenresAreKeptTrimmedAndAnUnchangedCacheIsNotWritten)
{
    GenreCache cache;
    QCoro::waitFor(cache.init());
    cache.put(10, QStringLiteral("  Action, Drama  "));
    cache.put(11, std::nullopt);
    EXPECT_EQ(cache.genreFor(10), QStringLiteral("Action, Drama"));
    EXPECT_TRUE(cache.has(11));
    EXPECT_FALSE(cache.genreFor(11).has_value());
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(genreFile), nlohmann::json::parse(R"({"10":"Action, Drama","11":""})"));

    // With the file gone, a needless write would show as the file coming back. The next two puts
    // equal the stored values: the first after trimming, the second because a film without genre
    // is held as an empty text.
    ASSERT_TRUE(QFile::remove(genreFile));
    cache.put(10, QStringLiteral("Action, Drama "));
    cache.put(11, QString());
    QCoro::waitFor(cache.save());
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_FALSE(QFile::exists(genreFile)) << "the same texts again change nothing";
}

TEST_F(MetadataCacheTest, GenresReadOnlyTextsUnderNumericNames)
{
    // Members 13 and 15 are no texts and are skipped, 14 is known but has no genre, and a negative
    // number such as -16 is a valid name.
    writeFile(genreFile, R"({"12":"Drama","x":"Komödie","13":5,"14":"","15":null,"-16":"Krimi"})");
    GenreCache cache;
    QCoro::waitFor(cache.init());
    EXPECT_EQ(cache.genreFor(12), QStringLiteral("Drama"));
    EXPECT_TRUE(cache.has(14));
    EXPECT_FALSE(cache.genreFor(14).has_value());
    EXPECT_FALSE(cache.has(13));
    EXPECT_FALSE(cache.has(15));
    EXPECT_EQ(cache.genreFor(-16), QStringLiteral("Krimi"));
}

TEST_F(MetadataCacheTest, CallersOfInitAtOnceShareOneReadAndKeepWhatTheyPutMeanwhile)
{
    writeFile(genreFile, R"({"1":"Drama","2":"Western"})");
    GenreCache cache;
    // Holds back the file read, so that both init calls and the put fall before its result
    // arrives. It has to be released before the wait below, which would otherwise not end.
    HeldFileWorker held;
    QCoro::Task<> startPage = cache.init();
    QCoro::Task<> detailPage = cache.init();
    EXPECT_FALSE(detailPage.isReady()) << "a second caller waits for the same read";
    EXPECT_FALSE(cache.has(1)) << "the file is read off the interface thread";
    cache.put(2, QStringLiteral("Komödie"));

    held.release();
    // The second caller is awaited first, to show that its own wait is enough to see the entries
    // of the file.
    QCoro::waitFor(std::move(detailPage));
    EXPECT_EQ(cache.genreFor(1), QStringLiteral("Drama"));
    EXPECT_EQ(cache.genreFor(2), QStringLiteral("Komödie")) << "newer than the file";
    QCoro::waitFor(std::move(startPage));
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(genreFile), nlohmann::json::parse(R"({"1":"Drama","2":"Komödie"})"));
}

TEST_F(MetadataCacheTest, SavesDuringAWriteEndWithTheNewestStateInOneMoreWrite)
{
    FskCache cache;
    QCoro::waitFor(cache.init());
    CountedWrites counted(fskFile);
    cache.putMovie(1, 6);
    // Declared outside the block, because the tasks are awaited after the held pool is gone.
    std::optional<QCoro::Task<>> first;
    std::optional<QCoro::Task<>> second;
    std::optional<QCoro::Task<>> third;
    {
        // The first save's encoding waits; the next two saves come in meanwhile.
        test::HeldWorkerPool held;
        first.emplace(cache.save());
        cache.putMovie(2, 12);
        second.emplace(cache.save());
        cache.putMovie(3, 16);
        third.emplace(cache.save());
    }
    // Awaits the third save alone; the two earlier ones have to be finished by then as well.
    QCoro::waitFor(std::move(*third));
    EXPECT_TRUE(first->isReady());
    EXPECT_TRUE(second->isReady());
    EXPECT_EQ(fileJson(fskFile), nlohmann::json::parse(R"({"m1":6,"m2":12,"m3":16})"));
    // Three saves end in two renames: one for the first save, and one that covers the second and
    // third together.
    EXPECT_EQ(counted.writes, 2);
}

} // namespace

TEST_F(MetadataCacheTest, EachCacheKeepsItsBoundAndTheEntriesLookedUpLast)
{
    for (const BoundCase &bound : kBoundCases) {
        SCOPED_TRACE(bound.name);
        // A root for each case, so that no cache reads the file of another case.
        test::TempAppRoot ownRoot;
        BoundedCache cache = bound.make(8, 8);
        QCoro::waitFor(cache.init());
        for (qint64 id = 1; id <= 8; ++id)
            cache.put(id);
        // Film 1 is looked up again before the cache overflows.
        cache.put(1);
        for (qint64 id = 9; id <= 12; ++id)
            cache.put(id);
        // After film 1 was put again the order is 2 to 8, 1, 9 to 12: twelve entries for eight
        // places, so 2 to 5 have to go. Films 6 and 7 are left unchecked, since a cache may drop
        // more than the overflow.
        int held = 0;
        for (qint64 id = 1; id <= 12; ++id)
            held += cache.has(id) ? 1 : 0;
        EXPECT_LE(held, 8);
        for (qint64 id : {1, 9, 10, 11, 12})
            EXPECT_TRUE(cache.has(id)) << id;
        for (qint64 id : {2, 3, 4, 5})
            EXPECT_FALSE(cache.has(id)) << id;
        QCoro::waitFor(cache.save());

        // The file keeps the order of the look-ups: a smaller cache that reads no more than its bound keeps the six
        // newest.
        BoundedCache smaller = bound.make(6, 6);
        // The six newest entries in the file are 8, 1, 9, 10, 11 and 12. Film 1 among them shows
        // that the repeated put was saved with its new place.
        QCoro::waitFor(smaller.init());
        for (qint64 id : {1, 8, 9, 10, 11, 12})
            EXPECT_TRUE(smaller.has(id)) << id;
        for (qint64 id : {6, 7})
            EXPECT_FALSE(smaller.has(id)) << id;
    }
}

// A cache that grew beyond its standard bound (as the collectors size it to their catalogue) keeps after a restart
// what its file holds, up to the ceiling of what it reads; a file beyond that ceiling gives its newest entries.
TEST_F(MetadataCacheTest, AFileBeyondTheStandardBoundIsReadBackUpToTheCeiling)
{
    for (const BoundCase &bound : kBoundCases) {
        SCOPED_TRACE(bound.name);
        test::TempAppRoot ownRoot;
        BoundedCache grown = bound.make(24, 24);
        QCoro::waitFor(grown.init());
        for (qint64 id = 1; id <= 24; ++id)
            grown.put(id);
        QCoro::waitFor(grown.save());

        // The file holds 24 entries, three times the bound of 8 but below the ceiling of 32, so
        // they are read completely.
        BoundedCache restarted = bound.make(8, 32);
        QCoro::waitFor(restarted.init());
        for (qint64 id = 1; id <= 24; ++id)
            EXPECT_TRUE(restarted.has(id)) << id;
        // What it collects next stays bounded by what it read.
        for (qint64 id = 25; id <= 30; ++id)
            restarted.put(id);
        // Thirty films have been put or read by now. The bound has grown to the 24 that were read,
        // so the new six push out old entries and not each other.
        int held = 0;
        for (qint64 id = 1; id <= 30; ++id)
            held += restarted.has(id) ? 1 : 0;
        EXPECT_LE(held, 24);
        for (qint64 id = 25; id <= 30; ++id)
            EXPECT_TRUE(restarted.has(id)) << id;

        // The restarted cache was not saved, so the file still holds films 1 to 24. With a ceiling
        // of 16 the newest are 9 to 24; the checks require 17 to 24 and leave 9 to 16 open, as
        // fewer than 16 may be kept.
        BoundedCache ceiled = bound.make(8, 16);
        QCoro::waitFor(ceiled.init());
        int read = 0;
        for (qint64 id = 1; id <= 24; ++id)
            read += ceiled.has(id) ? 1 : 0;
        EXPECT_LE(read, 16);
        EXPECT_GT(read, 8) << "beyond the standard bound";
        for (qint64 id = 1; id <= 8; ++id)
            EXPECT_FALSE(ceiled.has(id)) << id;
        for (qint64 id = 17; id <= 24; ++id)
            EXPECT_TRUE(ceiled.has(id)) << id;
    }
}
