/*
 * The tests feed lists of films, series and live channels into a tracker and check which ids it
 * then reports as new. The first usable list of a kind becomes a baseline stamped 0; an id that
 * turns up later gets the clock's time, and a server date can make a film new by itself. Memory
 * and new_items.json are checked side by side, with saves counted where a needless write would
 * matter. Time comes from a fake clock, so an age is exact to the millisecond, and each sync is a
 * coroutine that has to be waited for before its result is read.
 */
#include "core/metadata/new_items_tracker.h"
#include "metadata_files.h"
#include "support/fake_clock.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

using namespace tolvek;
using test::CountedWrites;

namespace new_items_test {

// The LL keeps products in 64 bits: 28 * 24 * kStundeMs is 2,419,200,000, more than a 32-bit int
// holds.
constexpr qint64 kStundeMs = 3600LL * 1000;
// The account key in plain form, as the syncs receive it. After a save the file is expected to
// hold its hash instead, see gehasht().
const QString kKonto = QStringLiteral("http://anbieter.example:8080|kunde");

using Filme = QHash<qint64, std::optional<QDateTime>>;

// Mirrors the stored form of an account key: the first 32 of the 64 lowercase hex digits of
// SHA-256 over the UTF-8 text. If the tracker's form changes, this has to change with it.
QString gehasht(const QString &konto)
{
    return QString::fromLatin1(QCryptographicHash::hash(konto.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

class NewItemsTrackerTest : public ::testing::Test
{
protected:
    // Must stay declared above `file`, whose initializer already asks it for a path; members are
    // built in the order of their declaration.
    test::TempAppRoot root;
    test::FakeClock clock;
    QString file = root.supportFile(QStringLiteral("new_items.json"));

    // Counts back from the fake clock, not from system time. A negative argument gives a moment in
    // the future: vor(-kStundeMs) is one hour ahead.
    QDateTime vor(qint64 ms) const { return QDateTime::fromMSecsSinceEpoch(clock.nowMs() - ms); }
    // Films without a server date, so that the stamp a test sees can only come from the baseline
    // or the clock.
    static Filme filme(std::initializer_list<qint64> ids)
    {
        Filme out;
        for (qint64 id : ids)
            out.insert(id, std::nullopt);
        return out;
    }
};

TEST(NewItemsFreshness, ZeroAndNegativeAreNeverFreshAndTheWindowsEdgeIs)
{
    const std::chrono::milliseconds stunde = std::chrono::hours(1);
    struct Case
    {
        qint64 zeit;
        qint64 jetzt;
        bool frisch;
    };
    // With a window of 3,600,000 ms, a time of 1000 is still fresh at 3,601,000 and no longer at
    // 3,601,001. A time of 0 is the baseline mark and stays old even at 10 ms, where its age alone
    // would fit the window. A future time has a negative age, which is below the window and so
    // fresh.
    const Case cases[] = {
        {0, 10, false},     {-5, 10, false}, {1000, 1000 + kStundeMs, true}, {1000, 1001 + kStundeMs, false},
        {5000, 1000, true}, // added on the server "in the future"
    };
    for (const Case &c : cases)
        EXPECT_EQ(NewItemsTracker::isFresh(c.zeit, c.jetzt, stunde), c.frisch) << c.zeit << " at " << c.jetzt;
}

TEST_F(NewItemsTrackerTest, TheFirstCompleteFilmListIsTheBaselineAndLaterOnesMarkWhatCame)
{
    NewItemsTracker tracker(&clock);
    CountedWrites writes(file);
    Filme erste = filme({1, 2, 3});
    // Film 1 keeps no server date, film 2 came two hours ago and film 3 comes in an hour. All
    // three belong to the baseline, so a film reported as new here owes it to its server date.
    erste[2] = vor(2 * kStundeMs);
    erste[3] = vor(-kStundeMs);

    // The last argument tells whether the list is complete. Were a partial list taken as the
    // baseline, the films missing from it would all look new once the full list came.
    QCoro::waitFor(tracker.syncVod(filme({1, 5}), kKonto, false));
    EXPECT_EQ(tracker.changes().value(), 0) << "a partial list without a baseline stores nothing";
    EXPECT_EQ(tracker.firstSeenMovie(1), 0);

    QCoro::waitFor(tracker.syncVod(erste, kKonto, true));
    EXPECT_EQ(tracker.changes().value(), 1);
    EXPECT_FALSE(tracker.isNewMovie(1)) << "the baseline is not new";
    EXPECT_TRUE(tracker.isNewMovie(2)) << "added on the server within the day";
    EXPECT_TRUE(tracker.isNewMovie(3)) << "an added date in the future";
    EXPECT_EQ(tracker.neuAufDemServer(), 2);
    // The first complete list may take more than one save, so the checks below count from here
    // instead of from zero.
    const int nachGrundlinie = writes.writes;

    QCoro::waitFor(tracker.syncVod(erste, kKonto, true));
    EXPECT_EQ(writes.writes, nachGrundlinie) << "the same list again writes nothing";
    EXPECT_EQ(tracker.changes().value(), 1);

    // After 25 hours the day's window has passed for film 2, whose server date is then 27 hours
    // old, while film 4 is stamped with the advanced time.
    clock.advanceMs(25 * kStundeMs);
    QCoro::waitFor(tracker.syncVod(filme({1, 2, 4}), kKonto, true));
    EXPECT_EQ(writes.writes, nachGrundlinie + 1) << "one new and one gone film are one save";
    EXPECT_EQ(tracker.changes().value(), 2);
    EXPECT_EQ(tracker.firstSeenMovie(4), clock.nowMs());
    EXPECT_TRUE(tracker.isNewMovie(4));
    EXPECT_FALSE(tracker.isNewMovie(2));
    EXPECT_EQ(tracker.neuAufDemServer(), 0) << "the complete list replaced the server dates";

    // Film 3 is gone because a complete list drops what it lacks. Film 2 is stored as 0 although
    // it was new for a while: its server date did not replace the baseline stamp in the file.
    const auto json = nlohmann::json::parse(test::metadataFileText(file));
    EXPECT_EQ(json["vod"],
              nlohmann::json::parse(QStringLiteral(R"({"1":0,"2":0,"4":%1})").arg(clock.nowMs()).toStdString()));
}

TEST_F(NewItemsTrackerTest, ASeriesChangedByTheProviderIsNewAgain)
{
    NewItemsTracker tracker(&clock);
    // Each series carries a text that marks its last change. Without a baseline, a partial list is
    // ignored here just as it is for films.
    QCoro::waitFor(tracker.syncSeries({{10, QStringLiteral("1700000000")}}, kKonto, false));
    EXPECT_EQ(tracker.changes().value(), 0);
    QCoro::waitFor(tracker.syncSeries(
        {{10, QStringLiteral("1700000000")}, {11, QStringLiteral("a")}, {12, QStringLiteral("b")}}, kKonto, true));
    EXPECT_EQ(tracker.firstSeenSeries(10), 0);

    clock.advanceMs(kStundeMs);
    // Three rules in one partial list: series 10 has a different mark and gets the current time,
    // series 11 lost its mark and keeps its stamp, and series 12 is missing but stays known.
    QCoro::waitFor(tracker.syncSeries({{10, QStringLiteral("1700009999")}, {11, QString()}}, kKonto, false));
    EXPECT_TRUE(tracker.isNewSeries(10));
    EXPECT_FALSE(tracker.isNewSeries(11)) << "an emptied text is no change";
    EXPECT_EQ(tracker.firstSeenSeries(12), 0) << "a partial list forgets nothing";

    // Now the list is complete, so 11 and 12 are dropped. Series 13 is new although its mark is
    // empty. The counter reaches 3: the baseline, the changed mark and this list.
    QCoro::waitFor(tracker.syncSeries({{10, QStringLiteral("1700009999")}, {13, QString()}}, kKonto, true));
    EXPECT_EQ(tracker.firstSeenSeries(13), clock.nowMs());
    EXPECT_EQ(tracker.changes().value(), 3);
    // The ordered parser keeps the order of the keys, so the dump also checks that "seen" is
    // written before "mod". One arg() call fills both places of %1.
    const auto json = nlohmann::ordered_json::parse(test::metadataFileText(file));
    EXPECT_EQ(json["series"].dump(),
              QStringLiteral(R"({"10":{"seen":%1,"mod":"1700009999"},"13":{"seen":%1,"mod":""}})")
                  .arg(clock.nowMs())
                  .toStdString());
}

TEST_F(NewItemsTrackerTest, LiveChannelsStayNewFor28Days)
{
    NewItemsTracker tracker(&clock);
    QCoro::waitFor(tracker.syncLive({}, kKonto));
    EXPECT_EQ(tracker.changes().value(), 0) << "an empty list is no baseline";
    // Live lists have no flag for completeness: a list with channels in it is taken as the whole
    // offer. This one sets the baseline, and only 4 and 5 of the next one are new.
    QCoro::waitFor(tracker.syncLive({1, 2, 3}, kKonto));
    EXPECT_EQ(tracker.neueSenderAnzahl(), 0);
    QCoro::waitFor(tracker.syncLive({1, 2, 4, 5}, kKonto));
    EXPECT_EQ(tracker.neueSenderAnzahl(), 2);
    EXPECT_TRUE(tracker.istSenderNeu(4));
    EXPECT_FALSE(tracker.istSenderNeu(3));
    clock.advanceMs(28 * 24 * kStundeMs);
    EXPECT_TRUE(tracker.istSenderNeu(4)) << "exactly 28 days";
    // One millisecond past the inclusive edge, both channels stop being new without another sync:
    // age is worked out when asked, not when stored.
    clock.advanceMs(1);
    EXPECT_EQ(tracker.neueSenderAnzahl(), 0);
}

// A list is merged on a worker: of two lists on their way at once, the later one is what stays, whichever worker ends
// first, and the same list again writes nothing.
TEST_F(NewItemsTrackerTest, OfTwoLiveListsOnTheirWayTheLaterOneStays)
{
    NewItemsTracker tracker(&clock);
    QCoro::waitFor(tracker.syncLive({1, 2, 3}, kKonto));
    // A QCoro task starts running when it is called, so both syncs are under way before the first
    // wait. The order of these two calls, not that of the waits, decides which list is the later
    // one.
    QCoro::Task<> erste = tracker.syncLive({1, 2, 3, 4}, kKonto);
    QCoro::Task<> zweite = tracker.syncLive({1, 2, 3, 5}, kKonto);
    QCoro::waitFor(std::move(erste));
    QCoro::waitFor(std::move(zweite));
    EXPECT_EQ(tracker.neueSenderAnzahl(), 1);
    EXPECT_TRUE(tracker.istSenderNeu(5));
    EXPECT_FALSE(tracker.istSenderNeu(4));
    // Channel 4 was only in the earlier list and must be missing from the file too. If the earlier
    // merge landed last, 4 would be stored in place of 5.
    const auto json = nlohmann::json::parse(test::metadataFileText(file));
    EXPECT_EQ(json["live"].dump(), QStringLiteral(R"({"1":0,"2":0,"3":0,"5":%1})").arg(clock.nowMs()).toStdString());

    CountedWrites writes(file);
    // The same ids in another order are no change.
    QCoro::waitFor(tracker.syncLive({5, 3, 2, 1}, kKonto));
    EXPECT_EQ(writes.writes, 0);
    EXPECT_TRUE(tracker.istSenderNeu(5));
}

TEST_F(NewItemsTrackerTest, AnotherAccountStartsAfreshAndNoAccountIsStoredAsText)
{
    NewItemsTracker tracker(&clock);
    QCoro::waitFor(tracker.syncLive({1, 2}, kKonto));
    QCoro::waitFor(tracker.syncVod(filme({7}), kKonto, true));
    CountedWrites writes(file);
    // An empty list is no baseline, so the single write counted below can come only from the
    // change of account.
    QCoro::waitFor(tracker.syncLive({}, QStringLiteral("http://anderer.example|zweiter")));
    EXPECT_EQ(writes.writes, 1) << "the reset is saved before the report is applied";
    EXPECT_EQ(test::metadataFileText(file), QStringLiteral(R"({"account":"%1","vodBase":false,"seriesBase":false,)"
                                                           R"("liveBase":false,"vod":{},"live":{},"series":{}})")
                                                .arg(gehasht(QStringLiteral("http://anderer.example|zweiter")))
                                                .toStdString());
    // Channel 3 was unknown to the first account. It would be new if that account's baseline were
    // still in force.
    QCoro::waitFor(tracker.syncLive({1, 2, 3}, QStringLiteral("http://anderer.example|zweiter")));
    EXPECT_EQ(tracker.neueSenderAnzahl(), 0) << "the other account has a baseline of its own";
    EXPECT_EQ(QString::fromStdString(test::metadataFileText(file)).indexOf(QStringLiteral("anderer")), -1);
}

TEST_F(NewItemsTrackerTest, AFileWithThePlainKeyOfThisAccountKeepsItsBaseline)
{
    // The stamp 5 of film 2 tells the two outcomes apart: a kept baseline leaves it at 5, while a
    // reset would turn it into 0 and make film 3 part of a new baseline.
    ASSERT_TRUE(test::writeMetadataFile(
        file, QStringLiteral(R"({"account":"%1","vodBase":true,"seriesBase":false,"liveBase":true,)"
                             R"("vod":{"1":0,"2":5},"live":{"9":0},"series":{}})")
                  .arg(kKonto)
                  .toUtf8()));
    NewItemsTracker tracker(&clock);
    QCoro::waitFor(tracker.syncVod(filme({1, 2, 3}), kKonto, true));
    EXPECT_EQ(tracker.firstSeenMovie(2), 5);
    EXPECT_TRUE(tracker.isNewMovie(3));
    const auto json = nlohmann::json::parse(test::metadataFileText(file));
    // The save for film 3 also replaces the plain key by its hash, and the live entries pass
    // through a film sync untouched.
    EXPECT_EQ(json["account"], gehasht(kKonto).toStdString());
    EXPECT_EQ(json["live"], nlohmann::json::parse(R"({"9":0})"));
}

TEST_F(NewItemsTrackerTest, EachEntryOfTheFileIsReadByItsOwnRules)
{
    ASSERT_TRUE(test::writeMetadataFile(
        file, QStringLiteral(R"({"account":"%1","vodBase":true,"seriesBase":true,"liveBase":true,)"
                             R"("vod":{"1":1500.9," 2 ":300,"3":"7","x":5,"4":18446744073709551615},"live":{},)"
                             R"("series":{"5":{"seen":2000,"mod":7},"6":4}})")
                  .arg(gehasht(kKonto))
                  .toUtf8()));
    NewItemsTracker tracker(&clock);
    // This sync makes the tracker load the file before the getters are asked. Its mark "7" equals
    // the stored number 7 written as JSON; if the two counted as different, series 5 would get the
    // current time instead of 2000.
    QCoro::waitFor(tracker.syncSeries({{5, QStringLiteral("7")}}, kKonto, false));
    // A result of 0 stands for a baseline entry as well as for an id that is not stored, so
    // entries left out read as 0. The time of film 4 is the largest unsigned 64-bit number and is
    // cut to 9e18, which fits into qint64.
    EXPECT_EQ(tracker.firstSeenMovie(1), 1500) << "a fraction is cut off";
    EXPECT_EQ(tracker.firstSeenMovie(2), 300) << "blanks around an id";
    EXPECT_EQ(tracker.firstSeenMovie(3), 0) << "a time that is no number is left out";
    EXPECT_EQ(tracker.firstSeenMovie(4), 9'000'000'000'000'000'000) << "a time beyond the range is bounded";
    EXPECT_EQ(tracker.firstSeenSeries(5), 2000) << "a mark that is no text is compared as its JSON";
    EXPECT_EQ(tracker.firstSeenSeries(6), 0) << "an entry that is no object is left out";
}

TEST_F(NewItemsTrackerTest, ADamagedFileStartsANewBaselineInsteadOfMarkingEverything)
{
    test::LogNotes notes;
    // Three of the texts carry the account that is synced below, so a change of account cannot
    // explain their reset. Had such a file been accepted, its film baseline would hold only film
    // 1, and 2 and 3 would be marked new. A text as "seen" of a series spoils the whole file,
    // while a text as a film's time costs just that entry.
    for (const char *kaputt :
         {R"({"account":"x","vodBase":true,"vod":{"1":0)", R"({"account":5,"vodBase":true,"vod":{"1":0}})",
          R"({"account":"x","vodBase":true,"vod":[1]})",
          R"({"account":"x","vodBase":true,"vod":{"1":0},"series":{"5":{"seen":"gestern"}}})"}) {
        ASSERT_TRUE(test::writeMetadataFile(file, kaputt));
        NewItemsTracker tracker(&clock);
        QCoro::waitFor(tracker.syncVod(filme({1, 2, 3}), QStringLiteral("x"), true));
        EXPECT_FALSE(tracker.isNewMovie(2)) << kaputt;
        EXPECT_FALSE(tracker.isNewMovie(3)) << kaputt;
        // The backup goes too, so that the next damaged text is met without a copy from this
        // round.
        QFile::remove(file + QStringLiteral(".bak"));
    }
    EXPECT_TRUE(notes.lines().contains(QStringLiteral("Neu-Markierung: new_items.json unlesbar, neue Grundlinie")))
        << notes.lines().join(u'\n').toStdString();
}

TEST_F(NewItemsTrackerTest, SyncsRunningAtOnceShareOneLoad)
{
    ASSERT_TRUE(test::writeMetadataFile(
        file, QStringLiteral(R"({"account":"%1","vodBase":true,"seriesBase":true,"liveBase":false,)"
                             R"("vod":{"1":0},"live":{},"series":{"5":{"seen":0,"mod":"a"}}})")
                  .arg(gehasht(kKonto))
                  .toUtf8()));
    NewItemsTracker tracker(&clock);
    // As the showcase and the tile page gather at once: the second sync must not read the file over the first's change.
    QCoro::Task<> filmSync = tracker.syncVod(filme({1, 2}), kKonto, true);
    // Both calls come before the first wait, so the load is still shared. A second load would put
    // the file's state back over film 2, and its stamp would read 0.
    QCoro::Task<> serienSync = tracker.syncSeries({{5, QStringLiteral("a")}, {6, QStringLiteral("b")}}, kKonto, true);
    QCoro::waitFor(std::move(filmSync));
    QCoro::waitFor(std::move(serienSync));
    EXPECT_EQ(tracker.firstSeenMovie(2), clock.nowMs());
    EXPECT_EQ(tracker.firstSeenSeries(6), clock.nowMs());
    const auto json = nlohmann::json::parse(test::metadataFileText(file));
    // Whichever sync saves last has to write the other's addition as well.
    EXPECT_EQ(json["vod"].size(), 2u);
    EXPECT_EQ(json["series"].size(), 2u);
}

TEST_F(NewItemsTrackerTest, ALongListIsComparedOnAWorkerAndAReportMeanwhileIsKept)
{
    NewItemsTracker tracker(&clock);
    Filme alle;
    // Exactly kNebenherAb films, the shortest list expected to go to the worker. mitNeuem loses
    // one film and gains one, so it has the same length.
    for (qint64 id = 1; id <= NewItemsTracker::kNebenherAb; ++id)
        alle.insert(id, std::nullopt);
    QCoro::waitFor(tracker.syncVod(alle, kKonto, true));
    EXPECT_EQ(tracker.changes().value(), 1);

    // The only worker is held, so that a short report lands while the long list waits for its comparison.
    QThreadPool &pool = *QThreadPool::globalInstance();
    // Jobs left from earlier work must be done first, so that the blocking job gets the one thread
    // at once.
    pool.waitForDone();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    // Starts without permits: the job blocks in acquire() until release() below, and the long
    // list's comparison queues behind it.
    QSemaphore frei;
    pool.start([&frei] { frei.acquire(); });
    Filme mitNeuem = alle;
    mitNeuem.remove(7);
    mitNeuem.insert(NewItemsTracker::kNebenherAb + 1, std::nullopt);
    // Film 7 is missing from this list, but the list is partial, so the comparison must not forget
    // it.
    QCoro::Task<> lang = tracker.syncVod(mitNeuem, kKonto, false);
    Filme kurz;
    kurz.insert(7, vor(kStundeMs));
    // This wait ends only if a short report needs no thread of the global pool, whose one thread
    // is held.
    QCoro::waitFor(tracker.syncVod(kurz, kKonto, false));
    EXPECT_EQ(tracker.firstSeenMovie(7), clock.nowMs() - kStundeMs);
    EXPECT_EQ(tracker.firstSeenMovie(NewItemsTracker::kNebenherAb + 1), 0) << "not compared yet";
    frei.release();
    QCoro::waitFor(std::move(lang));
    // The pool belongs to the whole process, so the old limit has to come back for the tests that
    // follow.
    pool.setMaxThreadCount(threads);

    EXPECT_TRUE(tracker.isNewMovie(NewItemsTracker::kNebenherAb + 1));
    EXPECT_EQ(tracker.firstSeenMovie(7), clock.nowMs() - kStundeMs) << "the short report is not overwritten";
    EXPECT_FALSE(tracker.isNewMovie(8));
    // Three syncs raise the counter just twice, the first time for the baseline.
    EXPECT_EQ(tracker.changes().value(), 2);
}

TEST_F(NewItemsTrackerTest, ForgettingEverythingLeavesAnEmptyFile)
{
    NewItemsTracker tracker(&clock);
    QCoro::waitFor(tracker.syncLive({1}, kKonto));
    Filme heute;
    heute.insert(3, vor(kStundeMs));
    QCoro::waitFor(tracker.syncVod(heute, kKonto, true));
    // Forgetting clears the server dates in memory too, which is why film 3 no longer counts as
    // new on the server. The file is not deleted but keeps its full set of keys, with all
    // baselines off, so the next list of each kind starts afresh.
    QCoro::waitFor(tracker.allesVergessen());
    EXPECT_EQ(tracker.changes().value(), 3);
    EXPECT_EQ(tracker.neuAufDemServer(), 0);
    EXPECT_EQ(test::metadataFileText(file), R"({"account":"","vodBase":false,"seriesBase":false,"liveBase":false,)"
                                            R"("vod":{},"live":{},"series":{}})");
}

} // namespace new_items_test
