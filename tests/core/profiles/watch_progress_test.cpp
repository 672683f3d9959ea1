/*
 * Covers progress in films and episodes: the record types on their own first, then the store that
 * keeps them. Saving a film files one record under its id and one under a key made of title and
 * year; saving an episode files its progress by id and a resume point for its series under both
 * kinds of key. Lookups try the id first and the title after it, so progress survives a changed
 * id. Clearing leaves stamped deletion records in place. Changes show in memory at once and reach
 * the data file when the write timer fires.
 */
#include "core/models/episode.h"
#include "core/profiles/media_progress.h"
#include "core/profiles/profile_data.h"
#include "core/utils/safe_file.h"
#include "profile_store_fixture.h"

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

// The delay between a change and its write; advancing the fake clock by less leaves the data file
// untouched.
constexpr qint64 kFortschrittVerzugMs = 3'000;
constexpr qint64 kMinute = 60'000;

TEST(MediaProgressTest, FinishedRule)
{
    // A record is finished when it is deleted, when 92 % is reached, or when at most two minutes
    // remain of something long enough. 19 of 21 minutes is only 90 % but leaves exactly two, so it
    // counts; 18 of 20 minutes also leaves two, but the length is too short. Without a positive
    // duration only the deletion mark can finish it.
    const struct
    {
        const char *why;
        MediaProgress p;
        bool finished;
    } cases[] = {
        {"92 %", {.pos = 92, .dur = 100}, true},
        {"just under 92 %", {.pos = 9'199, .dur = 10'000}, false},
        {"deleted, whatever the position", {.pos = 0, .dur = 0, .del = true}, true},
        {"no duration", {.pos = 5 * kMinute, .dur = 0}, false},
        {"a negative duration", {.pos = 5, .dur = -1}, false},
        {"90 minutes, stopped 2 minutes before the end", {.pos = 88 * kMinute, .dur = 90 * kMinute}, true},
        {"21 minutes, stopped 2 minutes before the end (90 %)", {.pos = 19 * kMinute, .dur = 21 * kMinute}, true},
        {"21 minutes, stopped 2 min 1 ms before the end", {.pos = 19 * kMinute - 1, .dur = 21 * kMinute}, false},
        {"20 minutes is not long enough for the credits rule", {.pos = 18 * kMinute, .dur = 20 * kMinute}, false},
        {"15 minutes, stopped 2 minutes before the end (87 %)", {.pos = 13 * kMinute, .dur = 15 * kMinute}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.p.isFinished(), c.finished) << c.why;
}

TEST(MediaProgressTest, JsonForms)
{
    // The deletion mark is written last and only when set. In a resume point it comes first, and
    // the defaults are season 1 and episode 0.
    EXPECT_EQ(MediaProgress({.pos = 1, .dur = 2, .at = 3}).toJson().dump(), R"({"pos":1,"dur":2,"at":3})");
    EXPECT_EQ(MediaProgress({.pos = 0, .dur = 0, .at = 3, .del = true}).toJson().dump(),
              R"({"pos":0,"dur":0,"at":3,"del":true})");
    EXPECT_EQ(SeriesResume({.episodeId = 4, .title = u"Ä"_s, .at = 9, .del = true}).toJson().dump(),
              R"({"del":true,"episodeId":4,"season":1,"episodeNum":0,"title":"Ä","pos":0,"dur":0,"at":9})");

    // Only pos is required. Fractions are cut, 5.9 becoming 5, null counts as absent, and a
    // deletion mark that is no boolean is ignored. A wrongly typed number costs this one record,
    // not the whole file.
    const struct
    {
        const char *json;
        std::optional<MediaProgress> p;
    } progress[] = {
        {R"({"pos":5})", MediaProgress{.pos = 5}},
        {R"({"pos":5.9,"dur":10,"at":7,"del":true})", MediaProgress{.pos = 5, .dur = 10, .at = 7, .del = true}},
        {R"({"pos":5,"del":"true"})", MediaProgress{.pos = 5}},
        {R"({"pos":5,"dur":null})", MediaProgress{.pos = 5}},
        {R"({"dur":5})", std::nullopt},
        {R"({"pos":null})", std::nullopt},
        {R"({"pos":5,"at":"gestern"})", std::nullopt},
        {R"([5])", std::nullopt},
        {R"(5)", std::nullopt},
    };
    for (const auto &c : progress)
        EXPECT_EQ(MediaProgress::fromJson(Json::parse(c.json)), c.p) << c.json;

    // The required key is episodeId; the other rules match those for progress, so a title that is
    // no text drops the record.
    const struct
    {
        const char *json;
        std::optional<SeriesResume> r;
    } resume[] = {
        {R"({"episodeId":4})", SeriesResume{.episodeId = 4}},
        {R"({"episodeId":4,"season":2,"episodeNum":3,"title":"Pilot","pos":5,"dur":6,"at":7,"del":1})",
         SeriesResume{.episodeId = 4, .season = 2, .episodeNum = 3, .title = u"Pilot"_s, .pos = 5, .dur = 6, .at = 7}},
        {R"({"season":2})", std::nullopt},
        {R"({"episodeId":4,"title":7})", std::nullopt},
        {R"({"episodeId":4,"season":"2"})", std::nullopt},
        {R"("4")", std::nullopt},
    };
    for (const auto &c : resume)
        EXPECT_EQ(SeriesResume::fromJson(Json::parse(c.json)), c.r) << c.json;
}

TEST(MediaProgressTest, TitleKey)
{
    EXPECT_EQ(titleKey(u"Title"_s, std::nullopt), u"title|"_s);
    // The key ignores case, outer spaces and punctuation and spells ü as ue. The bar stays even
    // without a year, so a film of unknown year does not match the same title with one.
    EXPECT_EQ(titleKey(u"  Die Brücke: Teil 2 "_s, 2001), u"die bruecke teil 2|2001"_s);
}

// Lists the keys in the map's own order, so a comparison checks the order as well as the content.
template <typename V> QList<qint64> ids(const LinkedHash<qint64, V> &map)
{
    QList<qint64> out;
    for (const auto &entry : map)
        out.append(entry.first);
    return out;
}

// The title is made from the id, so a resume point shows which episode it was filled from. The
// length is in seconds, while progress is kept in milliseconds.
Episode folge(qint64 id, std::optional<int> durationSecs = std::nullopt, int season = 1, int number = 1)
{
    return Episode({.id = id,
                    .title = u"Folge %1"_s.arg(id),
                    .durationSecs = durationSecs,
                    .season = season,
                    .episodeNumber = number});
}

class WatchProgressTest : public ProfileStoreTest
{
protected:
    // Anna's profile is loaded but has no data file yet, so progress goes to profile_a.json, and a
    // test that supplies that file itself must reload.
    void SetUp() override
    {
        put(u"profiles.json"_s, store({profil("a", "Anna")}, "a"));
        init();
    }
    void drain() { QCoro::waitFor(queuedFileWorkDone()); }
    /// Lets the write timer fire and answers the written data file.
    Json geschrieben()
    {
        // Firing the timer only queues the write; the file is complete once the queue has drained.
        m_scheduler.advanceMs(kFortschrittVerzugMs);
        drain();
        return json(u"profile_a.json"_s);
    }
};

TEST_F(WatchProgressTest, AFilmIsKeptUnderItsIdAndItsTitleAndWrittenWithinThreeSeconds)
{
    QCoro::waitFor(m_store.saveMovieProgress(7, 61'500ms, 90min, u"Der Film"_s, 1999));
    // Taken before the clock moves: the record carries the time of the save, not of the write.
    const std::string t = std::to_string(now());
    const std::string record = R"({"pos":61500,"dur":5400000,"at":)" + t + "}";
    // One millisecond short of the delay, so the file must not exist yet.
    m_scheduler.advanceMs(kFortschrittVerzugMs - 1);
    drain();
    EXPECT_FALSE(exists(u"profile_a.json"_s));
    const Json d = geschrieben();
    EXPECT_EQ(d["movies"].dump(), R"({"7":)" + record + "}");
    EXPECT_EQ(d["moviesByTitle"].dump(), R"({"der film|1999":)" + record + "}");
    // The save touches two maps but asks for an upload once.
    EXPECT_EQ(m_sync.uploads, 1);
    EXPECT_EQ(m_store.movieProgressFor(7, u"x"_s, std::nullopt)->pos, 61'500);
    // The doubled space disappears in the key, so this still meets "der film|1999".
    EXPECT_EQ(m_store.movieProgressFor(8, u"Der  Film"_s, 1999)->pos, 61'500) << "a new id finds the title";
    EXPECT_EQ(m_store.movieProgressFor(8, u"Der Film"_s, 2000), std::nullopt);
}

TEST_F(WatchProgressTest, TheIdEntryDecidesOverTheTitleEntry)
{
    put(u"profile_a.json"_s, R"({"movies":{"7":{"pos":95,"dur":100,"at":1}},)"
                             R"("moviesByTitle":{"film|":{"pos":10,"dur":100,"at":1}}})");
    QCoro::waitFor(m_store.reload());
    // The finished record, 95 of 100, settles the answer for id 7. Falling through to the title
    // entry would offer a film already seen at 10 of 100.
    EXPECT_EQ(m_store.movieProgressFor(7, u"Film"_s, std::nullopt), std::nullopt) << "finished under its id";
    EXPECT_EQ(m_store.movieProgressFor(8, u"Film"_s, std::nullopt), (MediaProgress{.pos = 10, .dur = 100, .at = 1}));
}

TEST_F(WatchProgressTest, ClearedFilmsAreDeletedRecordsUnderBothKeysAndLeaveTheList)
{
    // The four films sit around the limits of the list: 31 s without a duration is in, exactly 30
    // s is out, 89 of 90 minutes is finished and out, 40 of 90 is in.
    QCoro::waitFor(m_store.saveMovieProgress(1, 31s, 0ms, u"Ohne Länge"_s, std::nullopt));
    QCoro::waitFor(m_store.saveMovieProgress(2, 30s, 90min, u"Kurz gesehen"_s, std::nullopt));
    QCoro::waitFor(m_store.saveMovieProgress(3, 89min, 90min, u"Zu Ende"_s, std::nullopt));
    QCoro::waitFor(m_store.saveMovieProgress(4, 40min, 90min, u"Halb"_s, std::nullopt));
    EXPECT_EQ(m_store.unfinishedMovies().size(), 2);
    EXPECT_TRUE(m_store.unfinishedMovies().contains(1)) << "no duration, but more than 30 s";
    EXPECT_TRUE(m_store.unfinishedMovies().contains(4));

    // Moves the clock so that the deletion's stamp differs from that of the save it replaces.
    m_scheduler.advanceMs(10);
    QCoro::waitFor(m_store.clearMovieProgress(4, u"Halb"_s, std::nullopt));
    EXPECT_EQ(m_store.movieProgressFor(4, u"Halb"_s, std::nullopt), std::nullopt);
    // Id 5 is unknown and goes by the title. Had only the id entry been cleared, the old position
    // would come back here.
    EXPECT_EQ(m_store.movieProgressFor(5, u"Halb"_s, std::nullopt), std::nullopt);
    EXPECT_FALSE(m_store.unfinishedMovies().contains(4));
    const std::string deleted = R"({"pos":0,"dur":0,"at":)" + std::to_string(now()) + R"(,"del":true})";
    const Json d = geschrieben();
    EXPECT_EQ(d["movies"]["4"].dump(), deleted);
    EXPECT_EQ(d["moviesByTitle"]["halb|"].dump(), deleted);
}

TEST_F(WatchProgressTest, EpisodeProgressMakesTheResumePointUnderIdAndTitle)
{
    QCoro::waitFor(m_store.saveEpisodeProgress(50, folge(501, 1500, 2, 3), 10min, 25min, u"Die Serie"_s, 2020));
    const std::string t = std::to_string(now());
    EXPECT_EQ(m_store.episodeProgressFor(501), (MediaProgress{.pos = 10 * kMinute, .dur = 25 * kMinute, .at = now()}));
    EXPECT_FALSE(m_store.episodeFinished(501));
    // Season, number and title come from the episode, position and length from the call.
    const SeriesResume resume{.episodeId = 501,
                              .season = 2,
                              .episodeNum = 3,
                              .title = u"Folge 501"_s,
                              .pos = 10 * kMinute,
                              .dur = 25 * kMinute,
                              .at = now()};
    EXPECT_EQ(m_store.seriesResumeFor(50, {}, std::nullopt), resume);
    EXPECT_EQ(m_store.seriesResumeFor(51, u"Die Serie"_s, 2020), resume) << "found by title";
    // The point is stored twice but listed once.
    EXPECT_EQ(m_store.allSeriesResume().size(), 1);
    const Json d = geschrieben();
    EXPECT_EQ(d["episodes"].dump(), R"({"501":{"pos":600000,"dur":1500000,"at":)" + t + "}}");
    EXPECT_EQ(d["seriesByTitle"]["die serie|2020"], d["series"]["50"]);
    EXPECT_EQ(d["series"]["50"].dump(), resume.toJson().dump());
}

TEST_F(WatchProgressTest, CompletingAnEpisode)
{
    // The next episode starts at 0 with its own length; the completed one is finished.
    QCoro::waitFor(m_store.completeEpisode(50, folge(501, 1500), 0ms, folge(502, 1200, 1, 2), u"Serie"_s, 2020));
    EXPECT_TRUE(m_store.episodeFinished(501));
    // The call gives no length, so the episode's 1500 s are used as 1'500'000 ms. Position and
    // length are then equal, which is what makes it finished.
    EXPECT_EQ(m_store.daten().episodes.find(501)->pos, 1'500'000) << "the episode's own length";
    const SeriesResume naechste{.episodeId = 502,
                                .season = 1,
                                .episodeNum = 2,
                                .title = u"Folge 502"_s,
                                .pos = 0,
                                .dur = 1'200'000,
                                .at = now()};
    EXPECT_EQ(m_store.seriesResumeFor(50, {}, std::nullopt), naechste);
    EXPECT_EQ(*m_store.daten().seriesByTitle.find(u"serie|2020"_s), naechste);

    // No length known anywhere: {0, 1}, which is not finished.
    QCoro::waitFor(m_store.completeEpisode(60, folge(601), 0ms, folge(602), u"Andere"_s, std::nullopt));
    // A length of 1 keeps the record free of a zero duration, but at 0 of 1 it stays below 92 %.
    EXPECT_EQ(*m_store.daten().episodes.find(601), (MediaProgress{.pos = 0, .dur = 1, .at = now()}));
    EXPECT_FALSE(m_store.episodeFinished(601));
    EXPECT_EQ(m_store.seriesResumeFor(60, {}, std::nullopt)->dur, 0);

    // After the last episode the series is gone from the rows but stays as a deleted record under both keys.
    m_scheduler.advanceMs(5);
    // There is no next episode, and this time the call gives a length, which wins over the
    // episode's own: 1'199'000 ms is stored and not 1'200'000.
    QCoro::waitFor(m_store.completeEpisode(50, folge(502, 1200), 1'199'000ms, std::nullopt, u"Serie"_s, 2020));
    EXPECT_EQ(*m_store.daten().episodes.find(502), (MediaProgress{.pos = 1'199'000, .dur = 1'199'000, .at = now()}));
    EXPECT_EQ(m_store.seriesResumeFor(50, u"Serie"_s, 2020), std::nullopt);
    // Series 60 still has a resume point; only series 50 leaves the rows.
    EXPECT_EQ(ids(m_store.allSeriesResume()), QList<qint64>{60});
    // The deleted point is emptied completely: its season is 0, not the default 1 of a new one.
    const std::string deleted = R"({"del":true,"episodeId":0,"season":0,"episodeNum":0,"title":"","pos":0,"dur":0,)"
                                R"("at":)" +
                                std::to_string(now()) + "}";
    const Json d = geschrieben();
    EXPECT_EQ(d["series"]["50"].dump(), deleted);
    EXPECT_EQ(d["seriesByTitle"]["serie|2020"].dump(), deleted);
}

TEST_F(WatchProgressTest, ClearingAResumePointDeletesItsEpisodesProgress)
{
    // The second save moves the resume point from 501 to 502, so clearing it must reach 502 and
    // leave 501 alone.
    QCoro::waitFor(m_store.saveEpisodeProgress(50, folge(501), 10min, 25min, u"Serie"_s, std::nullopt));
    QCoro::waitFor(m_store.saveEpisodeProgress(50, folge(502), 1min, 25min, u"Serie"_s, std::nullopt));
    m_scheduler.advanceMs(5);
    QCoro::waitFor(m_store.clearSeriesResume(50, u"Serie"_s, std::nullopt));
    EXPECT_EQ(*m_store.daten().episodes.find(502), (MediaProgress{.pos = 0, .dur = 0, .at = now(), .del = true}));
    EXPECT_TRUE(m_store.episodeFinished(502)) << "a deleted progress counts as watched";
    // The deleted record still exists in the data, but the lookup hides it.
    EXPECT_EQ(m_store.episodeProgressFor(502), std::nullopt);
    EXPECT_EQ(m_store.episodeProgressFor(501)->pos, 10 * kMinute) << "only the episode it pointed to";
    EXPECT_EQ(m_store.seriesResumeFor(50, u"Serie"_s, std::nullopt), std::nullopt);
    EXPECT_TRUE(m_store.daten().series.find(50)->del);
    EXPECT_TRUE(m_store.daten().seriesByTitle.find(u"serie|"_s)->del);
    EXPECT_TRUE(m_store.allSeriesResume().isEmpty());

    // Clearing twice must not add a deletion record under episode 0.
    QCoro::waitFor(m_store.clearSeriesResume(50, u"Serie"_s, std::nullopt));
    EXPECT_FALSE(m_store.daten().episodes.contains(0)) << "a deleted resume point names no episode";
}

TEST_F(WatchProgressTest, LoadedMapsSkipBadKeysAndRecordsAndKeepTheFileOrder)
{
    // Of the episodes only 9 and 1 load: "abc" is no number, 3 has a text as position and 4 has no
    // position. The title entry "a|" names no episode and is dropped as well.
    put(u"profile_a.json"_s,
        R"({"episodes":{"9":{"pos":1},"abc":{"pos":2},"3":{"pos":"x"},"4":{"dur":3},"1":{"pos":4}},)"
        R"("seriesByTitle":{"b|":{"episodeId":2},"a|":{"title":"ohne"}}})");
    QCoro::waitFor(m_store.reload());
    // The order is that of the file, not of the numbers.
    EXPECT_EQ(ids(m_store.daten().episodes), (QList<qint64>{9, 1}));
    EXPECT_EQ(m_store.seriesResumeFor(1, u"B"_s, std::nullopt)->episodeId, 2);
    // Updates episode 9, which must stay ahead of 1, and adds a resume point under "a|", the key
    // whose bad entry was not loaded. Together with "b|" that makes the two entries counted below.
    QCoro::waitFor(m_store.saveEpisodeProgress(5, folge(9), 2s, 0ms, u"A"_s, std::nullopt));
    const Json d = geschrieben();
    EXPECT_EQ(d["episodes"].items().begin().key(), "9") << "an entry keeps its place";
    EXPECT_EQ(d["seriesByTitle"].size(), 2);
}

} // namespace
