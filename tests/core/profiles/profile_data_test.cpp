/*
 * Checks how the store reads, changes and writes the data file of the active profile. A change
 * takes effect in memory at once, gets its stamp from the test clock and arms a timer; the file
 * follows after three seconds, or earlier through jetztSichern() or a switch of profile. SetUp()
 * writes only the profile list, so a test can place a data file before init() loads it. Since
 * schreiben() moves the clock, tests subtract kVerzugMs from now() or note the time beforehand to
 * get the stamp of the change. Many expectations compare JSON text, which also fixes the order of
 * the keys.
 */
#include "core/config/app_settings.h"
#include "core/profiles/profile_data.h"
#include "core/utils/safe_file.h"
#include "profile_store_fixture.h"
#include "support/held_file_worker.h"

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The tests step right up to this delay and just past it, so it has to equal the store's own: 1000
// + 1999 ms must still be too early, one more is due.
constexpr qint64 kVerzugMs = 3'000;

class ProfileDataTest : public ProfileStoreTest
{
protected:
    // init() is left to the tests, because what a load finds depends on files that must be there
    // before it.
    void SetUp() override { put(u"profiles.json"_s, store({profil("a", "Anna"), profil("b", "Ben")}, "a")); }
    /// Waits until every file job queued so far has run, and what follows them.
    void drain() { QCoro::waitFor(queuedFileWorkDone()); }
    /// Lets the write timer fire and waits for the write.
    void schreiben()
    {
        m_scheduler.advanceMs(kVerzugMs);
        drain();
    }
    Json daten(const char *id = "a") const { return json(u"profile_%1.json"_s.arg(QLatin1String(id))); }
};

TEST_F(ProfileDataTest, TwoTogglesWithinTheDelayLeaveTheSetWithTheSecondStampAndOneWrite)
{
    init();
    m_store.toggleFavorite(42);
    EXPECT_TRUE(m_store.isFavorite(42));
    m_scheduler.advanceMs(1'000);
    m_store.toggleFavorite(42);
    EXPECT_FALSE(m_store.isFavorite(42));
    const qint64 zweiter = now();
    // Reaches 2999 ms after the first toggle. Had the second toggle started the delay anew, the
    // write would not come with the next millisecond either.
    m_scheduler.advanceMs(1'999);
    drain();
    EXPECT_FALSE(exists(u"profile_a.json"_s)) << "three seconds after the first change";
    m_scheduler.advanceMs(1);
    drain();
    EXPECT_EQ(m_sync.uploads, 1);
    EXPECT_EQ(daten()["favorites"]["live"].dump(), "[]");
    // The id is no longer in the set but keeps its stamp, which records when it was removed.
    EXPECT_EQ(daten()["favoritesAt"]["live"].dump(), "{\"42\":" + std::to_string(zweiter) + "}");
    m_scheduler.advanceMs(10 * kVerzugMs);
    drain();
    EXPECT_EQ(m_sync.uploads, 1) << "nothing changed since";
}

TEST_F(ProfileDataTest, TheFileHoldsEveryKeyInItsOrder)
{
    init();
    m_store.toggleFavorite(7);
    m_store.toggleGemerkt(u"series"_s, 9);
    // "radio" is no list of the watch list, so this call leaves no trace: "gemerkt" below has just
    // "vod" and "series".
    m_store.toggleGemerkt(u"radio"_s, 9);
    m_store.toggleRadioFavorite(u"uuid-1"_s);
    m_store.saveLastTab(2);
    m_store.saveLastCategory(u"live"_s, u"12"_s);
    QCoro::waitFor(m_store.saveLastLiveChannel(7));
    const std::string t = std::to_string(now());
    // Writes without waiting for the timer. The clock has not moved since the first change, so one
    // value of t fits each stamp.
    QCoro::waitFor(m_store.jetztSichern());
    EXPECT_EQ(m_sync.pushes, 1);
    // lastTab, lastCategory and lastLiveChannel are saved without stamps; of the settings only the
    // radio favourites were changed, so settingsAt names them alone. An unset ticker mode has no
    // key.
    EXPECT_EQ(
        get(u"profile_a.json"_s).toStdString(),
        R"({"vodSortIndex":0,"seriesSortIndex":0,"vodGridView":true,"seriesGridView":true,"prefsAt":0,)"
        R"("settingsAt":{"radioFavorites":)" +
            t +
            R"(},"lastTab":2,"lastTabScheme":3,"lastCategory":{"live":"12"},)"
            R"("sportSportarten":[],"sportLigen":{},"sportVereine":[],"sportTickerTore":true,"bereichsleiste":[],)"
            R"("lastLiveChannel":7,"favorites":{"live":[7],"vod":[],"series":[]},"gemerkt":{"vod":[],"series":[9]},)"
            R"("favoritesAt":{"live":{"7":)" +
            t + R"(},"vod":{},"series":{}},"gemerktAt":{"vod":{},"series":{"9":)" + t +
            R"(}},"radioFavorites":["uuid-1"],"movies":{},"moviesByTitle":{},"episodes":{},"series":{},)"
            R"("seriesByTitle":{}})");
    EXPECT_EQ(m_scheduler.pendingCount(), 1) << "the timer was cancelled: its callback does nothing";
    // Lets the cancelled entry come due, to show that it does not write or upload a second time.
    m_scheduler.advanceMs(kVerzugMs);
    drain();
    EXPECT_EQ(m_sync.uploads, 1);
}

TEST_F(ProfileDataTest, ClearingTheLiveFavouritesStampsEachWithOneTime)
{
    init();
    for (const qint64 id : {3, 1, 2})
        m_store.toggleFavorite(id);
    EXPECT_EQ(m_store.favoritesFor(), (QList<qint64>{3, 1, 2}));
    // Separates the time of clearing from that of the toggles. Otherwise the stamps would look the
    // same even if clearing had set none.
    m_scheduler.advanceMs(10);
    m_store.senderFavoritenLeeren();
    EXPECT_TRUE(m_store.favoritesFor().isEmpty());
    schreiben();
    // schreiben() has moved the clock by the delay, so this goes back to the moment of clearing.
    const std::string t = std::to_string(now() - kVerzugMs);
    EXPECT_EQ(daten()["favoritesAt"]["live"].dump(), R"({"3":)" + t + R"(,"1":)" + t + R"(,"2":)" + t + "}");
}

TEST_F(ProfileDataTest, ListPreferencesStampOnlyTheGivenKeys)
{
    init();
    // The fields not named stay empty and count as "not given", so their keys receive no stamp.
    m_store.saveUiPrefs({.vodGrid = false});
    EXPECT_FALSE(m_store.vodGridView());
    schreiben();
    const Json d = daten();
    EXPECT_EQ(d["settingsAt"].dump(), "{\"vodGridView\":" + std::to_string(now() - kVerzugMs) + "}");
    // prefsAt is one stamp for the list preferences together and moves along with the single key.
    EXPECT_EQ(d["prefsAt"], now() - kVerzugMs);
    EXPECT_EQ(d["vodGridView"], false);
}

TEST_F(ProfileDataTest, LastCategoryAndLastTabRules)
{
    init();
    m_store.saveLastCategory(u"vod"_s, u"5"_s);
    EXPECT_EQ(m_store.lastCategoryFor(u"vod"_s), u"5"_s);
    // Saving no category and never having saved one read the same afterwards.
    m_store.saveLastCategory(u"live"_s, std::nullopt);
    EXPECT_EQ(m_store.lastCategoryFor(u"live"_s), std::nullopt);
    EXPECT_EQ(m_store.lastCategoryFor(u"series"_s), std::nullopt);

    // A tab number is valid only under scheme 3. With an older scheme or none, the 2 could mean
    // another tab, so it falls back to 0.
    const struct
    {
        const char *daten;
        int tab;
    } faelle[] = {
        {R"({"lastTab":2})", 0},
        {R"({"lastTab":2,"lastTabScheme":2})", 0},
        {R"({"lastTab":2,"lastTabScheme":3})", 2},
    };
    for (const auto &f : faelle) {
        put(u"profile_a.json"_s, f.daten);
        QCoro::waitFor(m_store.reload());
        EXPECT_EQ(m_store.lastTab(), f.tab) << f.daten;
    }
}

TEST_F(ProfileDataTest, OldFilmAndSeriesFavouritesMoveIntoTheWatchListAndAreWrittenBack)
{
    // Covers three cases: 5 appears twice and must move once, 5 and 7 have no stamps, and 9 is in
    // both lists with stamps of its own.
    put(u"profile_a.json"_s,
        R"({"favorites":{"live":[1],"vod":[5,7,5],"series":[9]},)"
        R"("gemerkt":{"series":[9]},"gemerktAt":{"series":{"9":40}},"favoritesAt":{"series":{"9":50}}})");
    init();
    EXPECT_EQ(m_store.gemerkteFor(u"vod"_s), (QList<qint64>{5, 7}));
    EXPECT_EQ(m_store.gemerkteFor(u"series"_s), QList<qint64>{9});
    EXPECT_EQ(m_store.favoritesFor(), QList<qint64>{1});
    // No change is made here. The move at the load has itself marked the data for writing.
    schreiben();
    const Json d = daten();
    EXPECT_EQ(d["favorites"].dump(), R"({"live":[1],"vod":[],"series":[]})");
    // Removal raises the old stamp by one: 50 becomes 51 for 9, and the unstamped 5 and 7 count as
    // 0 and get 1.
    EXPECT_EQ(d["favoritesAt"].dump(), R"({"live":{},"vod":{"5":1,"7":1},"series":{"9":51}})");
    EXPECT_EQ(d["gemerktAt"].dump(), R"({"vod":{"5":1,"7":1},"series":{"9":40}})")
        << "an id already in the watch list keeps its stamp";

    // "gemerkt" has the wrong type here, which must not matter as long as there are no favourites
    // to move.
    Json roh = Json::parse(R"({"favorites":{"vod":[]},"gemerkt":[]})");
    EXPECT_FALSE(ProfileManager::favoritenInsGemerkte(roh)) << "nothing to move";
}

TEST_F(ProfileDataTest, EveryKeyIsReadOnItsOwnAndWhatCannotBeReadIsKept)
{
    // Nearly each key has a fault of its own. One faulty key must not make the load give up on the
    // others, such as seriesSortIndex behind the broken vodSortIndex.
    put(u"profile_a.json"_s,
        R"({"neuerSchluessel":{"x":1},"favorites":"x","vodSortIndex":"2","seriesSortIndex":3,)"
        R"("gemerkt":{"vod":[4,"5",6.5]},"movies":{"8":{"pos":1000,"dur":5000,"at":9},"x":{"pos":1},"9":{"dur":1}},)"
        R"("series":{"3":{"title":"Folge","episodeId":4,"del":true},"5":{"episodeId":6,"pos":"x"}},)"
        R"("sportTickerModus":"verein","sportLigen":{"de":["bl",""],"en":"pl"},"lastLiveChannel":null})");
    init();
    EXPECT_EQ(m_store.seriesSortIndex(), 3);
    EXPECT_EQ(m_store.vodSortIndex(), 0) << "a text where a number belongs";
    EXPECT_EQ(m_store.gemerkteFor(u"vod"_s), QList<qint64>{4});
    EXPECT_EQ(m_store.sportLigen().find(u"de"_s) ? *m_store.sportLigen().find(u"de"_s) : QStringList(),
              QStringList{"bl"});
    EXPECT_EQ(m_store.lastLiveChannel(), 0);
    // Changes one key so that the file is written at all. The faulty keys nobody touched must come
    // back as they were.
    m_store.toggleGemerkt(u"vod"_s, 4);
    schreiben();
    const Json d = daten();
    EXPECT_EQ(d["favorites"], "x") << "written back as read";
    EXPECT_EQ(d["vodSortIndex"], "2");
    EXPECT_EQ(d["gemerkt"]["vod"].dump(), "[]");
    // Within a readable key the broken entries are dropped for good: "x" and "9" are gone, only
    // "8" is left.
    EXPECT_EQ(d["movies"].dump(), R"({"8":{"pos":1000,"dur":5000,"at":9}})");
    // Entry "3" is completed with defaults, such as season 1 and position 0, and keeps its
    // deletion mark. Entry "5" is dropped for its text position.
    EXPECT_EQ(d["series"].dump(),
              R"({"3":{"del":true,"episodeId":4,"season":1,"episodeNum":0,"title":"Folge","pos":0,"dur":0,"at":0}})");
    EXPECT_EQ(d["sportTickerModus"], "verein");
    EXPECT_EQ(d["sportLigen"].dump(), R"({"de":["bl"],"en":[]})");
    EXPECT_EQ(d.items().begin().key(), "vodSortIndex");
    EXPECT_EQ((--d.end()).key(), "neuerSchluessel") << "unknown keys after the known ones";

    // A text cannot take up a favourite, so the first change gives up the raw value and writes the
    // normal object.
    m_store.toggleFavorite(1);
    schreiben();
    EXPECT_EQ(daten()["favorites"].dump(), R"({"live":[1],"vod":[],"series":[]})") << "a change replaces it";
}

TEST_F(ProfileDataTest, WithoutADataFileTheListPreferencesComeFromTheSettings)
{
    AppSettings &settings = AppSettings::instance();
    // AppSettings is one object for the whole process, so its values are noted here and put back
    // at the end. The checks between are EXPECT and not ASSERT, so a failure does not skip that.
    const auto vorher = std::tuple(settings.vodSortIndex, settings.vodGridView, settings.seriesGridView);
    settings.vodSortIndex = 4;
    settings.vodGridView = false;
    settings.seriesGridView = false;
    init();
    EXPECT_EQ(m_store.vodSortIndex(), 4);
    EXPECT_FALSE(m_store.vodGridView());
    EXPECT_FALSE(m_store.seriesGridView());
    EXPECT_EQ(m_store.seriesSortIndex(), 0);
    // The clock is not moved. This only makes sure that the load has not queued a write of its
    // own.
    drain();
    EXPECT_FALSE(exists(u"profile_a.json"_s)) << "nothing is written before the first change";
    std::tie(settings.vodSortIndex, settings.vodGridView, settings.seriesGridView) = vorher;
}

TEST_F(ProfileDataTest, ASwitchWritesThePendingDataFirstAndLoadsTheOtherProfile)
{
    put(u"profile_b.json"_s, R"({"favorites":{"live":[99]},"lastLiveChannel":99})");
    init();
    // The change still waits for its timer when the switch begins. Without an early write it would
    // be lost with Anna's data in memory.
    m_store.toggleFavorite(1);
    QCoro::waitFor(m_store.switchTo(u"b"_s));
    EXPECT_EQ(daten("a")["favorites"]["live"].dump(), "[1]") << "written at once";
    EXPECT_EQ(m_store.favoritesFor(), QList<qint64>{99});
    EXPECT_EQ(m_store.lastLiveChannel(), 99);
    // Deleting the active profile makes the store fall back to Anna and read the favourite 1 from
    // the file written above.
    QCoro::waitFor(m_store.deleteProfile(u"b"_s));
    EXPECT_EQ(m_store.favoritesFor(), QList<qint64>{1}) << "back on Anna's data";
}

TEST_F(ProfileDataTest, AWriteDuringALoadWaitsForItsEnd)
{
    init();
    // Placed after init(), so the 5 is not in memory yet and can only come from the reload.
    put(u"profile_a.json"_s, R"({"favorites":{"live":[5]}})");
    // The reload writes the pending favourite first; a change during the load waits for the load's end. The load
    // is held in its file work, which a fast worker would otherwise finish before the timer comes.
    HeldFileWorker gehalten;
    QCoro::Task<> laden = m_store.reload();
    m_store.toggleFavorite(1);
    m_scheduler.advanceMs(kVerzugMs);
    EXPECT_EQ(m_scheduler.pendingCount(), 1) << "the timer came while loading and was armed again";
    // Must come before the wait below, which would otherwise wait for file work that is still
    // held.
    gehalten.release();
    QCoro::waitFor(std::move(laden));
    EXPECT_EQ(daten()["favorites"]["live"].dump(), "[5]") << "the loaded data was not overwritten";
}

TEST_F(ProfileDataTest, SportLeagueMovesRaiseTheirStampByOne)
{
    // Two stamps, so the test can tell a raised league stamp from one that touched its neighbour:
    // 41 becomes 42 and 7 stays.
    put(u"profile_a.json"_s, R"({"settingsAt":{"sportLigen":41,"sportVereine":7}})");
    init();
    SportLigen neu;
    neu.insert(u"de"_s, {u"bl"_s});
    QCoro::waitFor(m_store.sportLigenNachziehen(neu));
    // The new leagues are visible in memory at once; only the file needs schreiben().
    EXPECT_EQ(m_store.sportLigen(), neu);
    schreiben();
    EXPECT_EQ(daten()["settingsAt"].dump(), R"({"sportLigen":42,"sportVereine":7})");
    EXPECT_EQ(daten()["sportLigen"].dump(), R"({"de":["bl"]})");
}

} // namespace
