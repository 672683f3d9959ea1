/*
 * Checks the series list at three levels: the pure filter function, the shared provider fetch over
 * a loopback HTTP server, and the stateful list that loads, filters and pages. The filter tests
 * turn a list into a SeriesSource, apply a rules object and translate the resulting positions back
 * into ids. The state tests replace each fetch with a gated call that stays open until the test
 * answers it by its index, so the order of answers is chosen by the test. Profiles, age ratings
 * and tracker are process-wide pointers to fixture members, installed before the state is built
 * and cleared before those members die.
 */
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/vorlade_menge.h"
#include "features/home/rail_order.h"
#include "features/series/series_filter.h"
#include "features/series/series_list_state.h"
#include "features/shared/tv_focus_registry.h"
#include "features/start/start_katalog.h"
#include "support/fake_clock.h"
#include "support/fake_player_api.h"
#include "support/fake_profiles.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using SeriesList = ProviderResult<QList<SeriesItem>>;
using Categories = ProviderResult<QList<VodCategory>>;
using View = SeriesFilterRules::View;

// Omitted category, year and rating stay unset rather than empty or zero, which the filter treats
// as cases of their own. The modification stamp is the id as text, so two series with different
// ids also differ in their stamps.
SeriesItem serie(qint64 id, const QString &title, std::optional<QString> category = std::nullopt,
                 std::optional<int> year = std::nullopt, std::optional<double> rating = std::nullopt)
{
    SeriesItem::Fields f;
    f.seriesId = id;
    f.title = title;
    f.categoryId = std::move(category);
    f.year = year;
    f.rating = rating;
    f.lastModified = QString::number(id);
    return SeriesItem(f);
}

// Positions are indices into source.series, not series ids, and are not range-checked. They must
// come from a filter run over this same source; their order is kept, so the result also shows the
// sort.
QList<qint64> idsOf(const SeriesSource &source, const std::vector<int> &positions)
{
    QList<qint64> ids;
    for (int i : positions)
        ids << source.series[i].seriesId();
    return ids;
}

class SeriesTracker final : public NewItemsTracker
{
public:
    // Keeps only the number of reported series and whether the caller declared the list complete.
    // It finishes without suspending, so nothing has to be awaited before syncs is read.
    QCoro::Task<> syncSeries(QHash<qint64, QString> lastModified, QString, bool complete) override
    {
        syncs << qMakePair(lastModified.size(), complete);
        co_return;
    }
    bool isNewSeries(qint64 id) const override { return neu.contains(id); }
    qint64 firstSeenSeries(qint64 id) const override { return neu.value(id, 0); }
    QHash<qint64, qint64> neu;
    QList<QPair<qsizetype, bool>> syncs;
};

/// Filter tests run in a child profile of their own with stand-in age ratings.
class SeriesFilterTest : public ::testing::Test
{
protected:
    void SetUp() override { FskCache::install(&fsk); }
    // Runs before the fixture's members are destroyed, so the global pointer never outlives the
    // cache it points to.
    void TearDown() override { FskCache::install(nullptr); }

    // Filters and translates with one and the same source, since positions mean nothing in another
    // list.
    QList<qint64> run(const QList<SeriesItem> &series, const SeriesFilterRules &rules)
    {
        const SeriesSource source = SeriesSource::from(series);
        return idsOf(source, applySeriesFilters(source, rules));
    }

    TempAppRoot root;
    FskCache fsk;
};

TEST_F(SeriesFilterTest, TheChildTestHidesAdultNamesOtherCategoriesAndSeriesWithoutAKnownAge)
{
    // Each series but the first has one thing to fail on: 2 its name, 3 a missing age, 4 an age of
    // 16 above the limit of 12, 5 its category when only "k" would be allowed.
    const QList<SeriesItem> series = {serie(1, u"Biene"_s, u"k"_s), serie(2, u"XXX Nacht"_s, u"k"_s),
                                      serie(3, u"Ohne Alter"_s, u"k"_s), serie(4, u"Krimi"_s, u"k"_s),
                                      serie(5, u"Natur"_s, u"n"_s)};
    fsk.putSeries(1, 0);
    // The adult title gets the lowest age on purpose: with 0 known, nothing but its name can hide
    // it.
    fsk.putSeries(2, 0);
    fsk.putSeries(4, 16);
    fsk.putSeries(5, 6);
    const struct
    {
        const char *why;
        // Unset and empty differ here: unset means no child profile and switches the child test
        // off, while an empty set keeps the test on without limiting categories.
        std::optional<QSet<QString>> allowed;
        QList<qint64> shown;
    } cases[] = {
        {"no allowed categories: every one, but no adult name, no unknown age, nothing above 12", QSet<QString>{},
         {1, 5}},
        {"allowed categories only", QSet<QString>{u"n"_s}, {5}},
        {"outside a child profile nothing is tested", std::nullopt, {1, 4, 5, 3, 2}},
    };
    for (const auto &c : cases) {
        SeriesFilterRules rules;
        rules.kidsAllowed = c.allowed;
        rules.maxFsk = 12;
        EXPECT_EQ(run(series, rules), c.shown) << c.why;
    }
}

TEST_F(SeriesFilterTest, CategorySearchAndTheThreeSorts)
{
    // Series 1 and 6 have the same name apart from letter case, and the same year and rating, so
    // their order can come only from list order. Series 2 lacks a rating, 3 a year, and 5 has
    // neither and no category; 4 sits in the hidden category.
    const QList<SeriesItem> series = {serie(1, u"beta"_s, u"a"_s, 2001, 7.5), serie(2, u"Alpha"_s, u"a"_s, 2020),
                                      serie(3, u"Zulu"_s, u"a"_s, std::nullopt, 9),
                                      serie(4, u"Gamma"_s, u"h"_s, 2001, 7.5), serie(5, u"Delta"_s),
                                      serie(6, u"BETA"_s, u"a"_s, 2001, 7.5)};
    const struct
    {
        const char *why;
        std::optional<QString> category;
        QString search;
        SeriesSort sort;
        // Traced for the rating sort: 3 has 9, then 1 and 6 share 7.5, then 2 and 5 count as -1
        // and fall back to their names, Alpha before Delta. Series 4 also has 7.5 but its category
        // is hidden.
        QList<qint64> shown;
    } cases[] = {
        {"all series: hidden categories out, series without category stay, equal names in list order", std::nullopt,
         {}, SeriesSort::alphabetical, {2, 1, 6, 5, 3}},
        {"a chosen hidden category shows its series", u"h"_s, {}, SeriesSort::alphabetical, {4}},
        {"search ignores letter case", std::nullopt, u"ALP"_s, SeriesSort::alphabetical, {2}},
        {"newest year first, series without a year last, ties by name", std::nullopt, {}, SeriesSort::yearDesc,
         {2, 1, 6, 5, 3}},
        {"best rating first, none counts as -1, ties by name", std::nullopt, {}, SeriesSort::ratingDesc,
         {3, 1, 6, 2, 5}},
    };
    for (const auto &c : cases) {
        SeriesFilterRules rules;
        rules.hidden = {u"h"_s};
        rules.categoryId = c.category;
        rules.search = c.search;
        rules.sort = c.sort;
        EXPECT_EQ(run(series, rules), c.shown) << c.why;
    }
}

TEST_F(SeriesFilterTest, OtherViewsIgnoreSearchAndSortAndTheNewCountFollowsTheNewView)
{
    const QList<SeriesItem> series = {serie(1, u"Alt"_s, u"a"_s), serie(2, u"Gestern"_s, u"a"_s),
                                      serie(3, u"Versteckt neu"_s, u"h"_s), serie(4, u"Neueste"_s)};
    // Series 3 has the latest time, 300, so it would lead the new view if its hidden category were
    // not taken out. What remains is 4 at 200, then 2 at 100.
    const QHash<qint64, qint64> neu{{2, 100}, {3, 300}, {4, 200}};
    const struct
    {
        const char *why;
        View view;
        QList<qint64> shown;
    } cases[] = {
        {"new: newest first, hidden categories out", View::newest, {4, 2}},
        {"continue watching: last watched first", View::resume, {4, 1, 3}},
        {"watch list: in list order", View::gemerkt, {1, 3}},
    };
    // One rules object serves all the cases and only its view changes. The search text matches no
    // title, so a view that applied it would come out empty.
    SeriesFilterRules rules;
    rules.search = u"zzz"_s;
    rules.sort = SeriesSort::ratingDesc;
    rules.hidden = {u"h"_s};
    // Times sort 4 (300), 1 (200), 3 (100). Series 3 is expected although its category is hidden:
    // that rule does not reach the resume view or the watch list.
    rules.resumeAt = {{1, 200}, {3, 100}, {4, 300}};
    rules.gemerkt = {3, 1};
    // Both callbacks hold neu by reference, so it has to outlive the rules.
    rules.isNew = [&neu](qint64 id) { return neu.contains(id); };
    rules.firstSeen = [&neu](qint64 id) { return neu.value(id); };
    for (const auto &c : cases) {
        rules.view = c.view;
        EXPECT_EQ(run(series, rules), c.shown) << c.why;
    }
    // The rules still carry the watch list view from the last case, so the count must come from
    // the new view's conditions and not from the current view. Series 2 and 4 count, the hidden 3
    // does not.
    EXPECT_EQ(countNewSeries(SeriesSource::from(series), rules), 2);
}

/// The settings' access on a provider on loopback while it lives.
class ZugangAufAnbieter
{
public:
    // The host is saved in the initializer list, before the body overwrites it.
    explicit ZugangAufAnbieter(const FakePlayerApi &api) : m_host(AppSettings::instance().xtreamHost)
    {
        AppSettings &s = AppSettings::instance();
        s.xtreamHost = api.baseUrl();
        s.xtreamUsername = u"user"_s;
        s.xtreamPassword = u"pw"_s;
        // Counted up from the present value, here and in the destructor, so each change of access
        // gets a revision that differs from the one before.
        s.revision.set(s.revision.value() + 1);
        AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    }
    ~ZugangAufAnbieter()
    {
        AppSettings &s = AppSettings::instance();
        s.xtreamHost = m_host;
        s.revision.set(s.revision.value() + 1);
        AdressWahl::instance().uebernehmen({}, {});
    }
    // A copy would put the old host back a second time, possibly while the first object is still
    // in use.
    ZugangAufAnbieter(const ZugangAufAnbieter &) = delete;
    ZugangAufAnbieter &operator=(const ZugangAufAnbieter &) = delete;

private:
    QString m_host;
};

// The start pages and the series list hold the one series list of the access.
TEST(SeriesLibraryTest, TheStartPagesAndTheSeriesListAskingAtOnceMakeOneRequestAndAFailureIsNotKept)
{
    TempAppRoot root;
    FakePlayerApi api;
    ASSERT_TRUE(api.start());
    // Needs the started server, because the base address is read here. Declared after the server,
    // it is also destroyed first, so the settings stop pointing there before the server goes.
    const ZugangAufAnbieter zugang(api);
    const AppSettings &s = AppSettings::instance();
    api.answer(QString(), R"({"user_info":{"auth":1,"status":"Active"}})");
    // The replies are meant for successive requests: the first fails with 500, the second delivers
    // one series.
    api.answer(u"get_series"_s, {HttpTestServer::Reply{500, "kaputt", {}, 0, false},
                                 HttpTestServer::Reply{200, R"([{"series_id":"7","name":"Serie 7"}])", {}, 0, false}});
    const XtreamClient client(s.xtreamConfig());

    EXPECT_FALSE(QCoro::waitFor(StartQuelle::vom(client).serien()).ok());
    // Both fetches are started before either is awaited; awaiting the first one here would let the
    // second find a finished list and prove nothing about asking at once.
    auto start = StartQuelle::vom(client).serien();
    auto liste = SeriesQuelle::vomAnbieter(client).all();
    EXPECT_EQ(QCoro::waitFor(std::move(start)).value.size(), 1) << "the failure was asked again";
    EXPECT_EQ(QCoro::waitFor(std::move(liste)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(SeriesQuelle::vomAnbieter(client).all()).value.size(), 1);
    // One failed request plus one shared by the two callers makes 2. The later call for the same
    // list is served without another.
    EXPECT_EQ(api.actions().count(u"get_series"_s), 2);
}

// A category's series list answered with valid JSON that is no list fails the load with what it is: no empty
// catalogue.
TEST(SeriesLibraryTest, ASeriesListThatIsNoListFailsTheLoad)
{
    TempAppRoot root;
    FakePlayerApi api;
    ASSERT_TRUE(api.start());
    const ZugangAufAnbieter zugang(api);
    api.answer(u"get_series_categories"_s, R"([{"category_id":"1","category_name":"Eins"}])");
    api.answer(u"get_series"_s, R"({"error":"Server busy"})");
    FakeProfiles profiles;
    profiles.liste = {testProfil(u"Anna"_s)};
    profiles.aktiv = u"anna"_s;
    ProfileManager::install(&profiles);
    FakeScheduler scheduler;
    SeriesListState state(SeriesQuelle::vomAnbieter(XtreamClient(AppSettings::instance().xtreamConfig())),
                          &scheduler.clock, &scheduler);
    // Created before start(), so a signal sent early is still counted.
    QSignalSpy fertig(&state, &SeriesListState::ladungFertig);
    state.start();
    // An EXPECT and not an ASSERT: a timeout must not leave the function early, or the global
    // pointer to the local profiles would stay installed.
    EXPECT_TRUE(QTest::qWaitFor([&fertig] { return fertig.count() == 1; }, 10'000));
    EXPECT_EQ(state.stand(), SeriesListState::Stand::fehler);
    EXPECT_EQ(state.fehler().text, ProviderError::kKeineListe);
    ProfileManager::install(nullptr);
}

// --- the state ---

/// A state over gated fetches and stand-in caches and tracker, in a profile of its own.
class SeriesListStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profiles.liste = {testProfil(u"Anna"_s)};
        profiles.aktiv = u"anna"_s;
        ProfileManager::install(&profiles);
        FskCache::install(&fsk);
        Seam<NewItemsTracker>::install(&tracker);
        AppSettings::instance().metadatenAutomatik = false;
        activeSection().set(Bereich::series);
        QCoro::waitFor(CategoryOrderStore::instance().initFor(u"anna"_s));
    }
    void TearDown() override
    {
        state.reset();
        const ProviderError ende{u"Ende"_s};
        categoriesCalls.answerOpen(Categories::failed(ende));
        categoryCalls.answerOpen(SeriesList::failed(ende));
        allCalls.answerOpen(SeriesList::failed(ende));
        ProfileManager::install(nullptr);
        FskCache::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        activeSection().set(-1);
    }

    // Builds the state without starting it, so a test can store preferences before and attach
    // spies after. The fetches without a parameter pass a dummy 0 to their gate; the category
    // fetch passes its id, which the gate's asked list then shows.
    SeriesListState &make()
    {
        SeriesQuelle quelle;
        quelle.categories = [this] { return categoriesCalls.fn()(0); };
        quelle.category = categoryCalls.fn();
        quelle.all = [this] { return allCalls.fn()(0); };
        quelle.refreshAll = [this] { ++refreshes; };
        state = std::make_unique<SeriesListState>(std::move(quelle), &clock, &scheduler);
        return *state;
    }

    // Runs the event loop until the condition holds, for at most 10 s. A timeout is recorded as a
    // failure but the test goes on.
    void settle(const std::function<bool()> &done) { EXPECT_TRUE(QTest::qWaitFor(done, 10'000)); }

    /// A state whose first load has finished with `list` in category "1" of the categories "1" and "2".
    SeriesListState &loaded(QList<SeriesItem> list)
    {
        SeriesListState &s = make();
        QSignalSpy fertig(&s, &SeriesListState::ladungFertig);
        s.start();
        categoriesCalls.answer(0, Categories{{{u"1"_s, u"Eins"_s}, {u"2"_s, u"Zwei"_s}}});
        // The category is requested only once the categories' answer has been processed, so there
        // is no call 0 to answer before this. After loaded() that index is used up: a test's next
        // category request is number 1, while its first request for all series is number 0.
        settle([this] { return !categoryCalls.asked.isEmpty(); });
        categoryCalls.answer(0, SeriesList{std::move(list)});
        settle([&fertig] { return fertig.count() == 1; });
        return s;
    }

    // Reads the whole filtered list, not just the part that paging has released.
    QList<qint64> shownIds()
    {
        return idsOf(state->items(), state->visibleItems());
    }

    TempAppRoot root;
    FakeScheduler scheduler;
    // A reference into the scheduler, which therefore has to be declared first.
    FakeClock &clock = scheduler.clock;
    FakeProfiles profiles;
    FskCache fsk;
    SeriesTracker tracker;
    GatedCalls<int, Categories> categoriesCalls;
    GatedCalls<QString, SeriesList> categoryCalls;
    GatedCalls<int, SeriesList> allCalls;
    int refreshes = 0;
    // Declared last and so destroyed first, before the clock, scheduler and gates it works with.
    std::unique_ptr<SeriesListState> state;
};

TEST_F(SeriesListStateTest, LoadRestoresTheCategoryReportsTheSeriesAndClampsTheStoredSort)
{
    // Category and sort are stored before make(), since the sort is already expected right after
    // construction. The stored 7 lies outside the sorts and ends up as ratingDesc.
    profiles.saveLastCategory(u"series"_s, u"2"_s);
    profiles.saveUiPrefs(UiPrefs{.seriesSort = 7});
    SeriesListState &s = make();
    EXPECT_EQ(s.sort(), SeriesSort::ratingDesc);
    QSignalSpy fertig(&s, &SeriesListState::ladungFertig);
    s.start();
    categoriesCalls.answer(0, Categories{{{u"1"_s, u"Eins"_s}, {u"2"_s, u"Zwei"_s}}});
    settle([this] { return !categoryCalls.asked.isEmpty(); });
    EXPECT_EQ(categoryCalls.asked, QList<QString>{u"2"_s});
    categoryCalls.answer(0, SeriesList{{serie(1, u"A"_s, u"2"_s), serie(2, u"B"_s, u"2"_s, 2000, 8)}});
    settle([&fertig] { return fertig.count() == 1; });
    EXPECT_EQ(s.stand(), SeriesListState::Stand::geladen);
    // The rating of 8 puts series 2 ahead of the unrated series 1, so the clamped sort really
    // orders the list.
    EXPECT_EQ(shownIds(), (QList<qint64>{2, 1}));
    EXPECT_EQ(tracker.syncs, (QList<QPair<qsizetype, bool>>{{2, false}})) << "not declared the complete list";
    EXPECT_EQ(s.view(), View::category) << "nothing to continue";
}

TEST_F(SeriesListStateTest, ResumeEntriesOpenContinueWatchingFromAllSeriesAndVanishedOnesOnlyCount)
{
    // Progress is saved for series 2, which the provider has, and for 99, which it does not. Both
    // exist before the load, so the load can find something to continue.
    Episode::Fields folge;
    folge.id = 900;
    QCoro::waitFor(profiles.saveEpisodeProgress(2, Episode(folge), 5min, 40min, u"B"_s, std::nullopt));
    folge.id = 901;
    QCoro::waitFor(profiles.saveEpisodeProgress(99, Episode(folge), 5min, 40min, u"Weg"_s, std::nullopt));
    SeriesListState &s = loaded({serie(1, u"A"_s, u"1"_s)});
    EXPECT_EQ(s.view(), View::resume);
    // The first load brought only category "1", which lacks series 2, so the resume view has to
    // fetch all series before it can show anything.
    EXPECT_TRUE(s.categoryLoading());
    allCalls.answer(0, SeriesList{{serie(1, u"A"_s, u"1"_s), serie(2, u"B"_s, u"2"_s)}});
    settle([&s] { return !s.categoryLoading(); });
    EXPECT_EQ(shownIds(), QList<qint64>{2});
    EXPECT_EQ(profiles.allSeriesResume().size(), 2) << "the column counts the vanished series";

    // The retry and a failed request stay in the view, made again from all series.
    s.retry();
    // Index 1, because retry() makes a new request and does not reuse the answered one. The third
    // request further down is left open for TearDown to end.
    allCalls.answer(1, SeriesList::failed({u"Abgelehnt"_s}));
    settle([&s] { return !s.categoryLoading(); });
    ASSERT_TRUE(s.categoryError());
    EXPECT_EQ(shownIds(), QList<qint64>{2}) << "the series shown so far stay";
    s.retry();
    EXPECT_EQ(allCalls.asked.size(), 3);
    EXPECT_EQ(s.view(), View::resume);
}

TEST_F(SeriesListStateTest, OnlyTheLatestCategoryAnswerCountsAndTheNewViewFiltersWhatWasLoaded)
{
    tracker.neu = {{3, 100}, {4, 200}};
    SeriesListState &s = loaded({serie(1, u"A"_s, u"1"_s)});
    // Two choices in a row leave two requests open: category call 1 and then all-series call 0.
    // They are answered in reverse, so the outdated answer arrives last.
    s.setCategory(u"2"_s);
    s.setCategory(std::nullopt);
    EXPECT_EQ(profiles.lastCategoryFor(u"series"_s), std::nullopt);
    allCalls.answer(0, SeriesList{{serie(3, u"C"_s, u"1"_s), serie(5, u"E"_s, u"1"_s)}});
    settle([&s] { return !s.categoryLoading(); });
    categoryCalls.answer(1, SeriesList{{serie(4, u"D"_s, u"2"_s)}});
    // A dropped answer sends no signal to wait for, so the pending work is run to its end before
    // the list is compared.
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(shownIds(), (QList<qint64>{3, 5})) << "the older answer changes nothing";

    s.openNew();
    EXPECT_EQ(allCalls.asked.size(), 1) << "the new view fetches nothing";
    EXPECT_EQ(shownIds(), QList<qint64>{3});
    // The tracker also knows series 4 as new, but it is not in the loaded list of 3 and 5, so the
    // count is 1.
    EXPECT_EQ(s.newCount(), 1);
}

TEST_F(SeriesListStateTest, AChildSeesSeriesWithoutAgeOnceTheCollectorDeliversAtMostEveryThreeSeconds)
{
    // A reference into the installed profiles, changed before the load so that the first filtering
    // already runs as a child with limit 12.
    Profile &kind = profiles.liste.first();
    kind.isKids = true;
    kind.maxFsk = 12;
    SeriesListState &s = loaded({serie(1, u"A"_s, u"1"_s), serie(2, u"B"_s, u"1"_s)});
    EXPECT_EQ(shownIds(), QList<qint64>{}) << "no known age yet";
    fsk.putSeries(1, 6);
    EXPECT_EQ(shownIds(), QList<qint64>{}) << "the filtered list is kept until the collector reports";
    QSignalSpy neu(&s, &SeriesListState::geaendert);
    s.onFskUpdate();
    EXPECT_EQ(neu.count(), 1);
    EXPECT_EQ(shownIds(), QList<qint64>{1});
    fsk.putSeries(2, 0);
    // Moves the time to 2 s after the accepted update, so this report falls within the pause. The
    // next 1 s step reaches exactly 3 s, which is enough.
    clock.advanceMs(2'000);
    s.onFskUpdate();
    EXPECT_EQ(shownIds(), QList<qint64>{1}) << "within 3 s of the last update";
    clock.advanceMs(1'000);
    // Outside the series area the update sends no signal, yet the kept list is given up: the next
    // read filters anew and finds both series.
    activeSection().set(Bereich::vod);
    s.onFskUpdate();
    EXPECT_EQ(neu.count(), 1) << "no rebuild outside the series area";
    EXPECT_EQ(shownIds(), (QList<qint64>{1, 2}));
}

// The collector's news within the pause are not lost: once the 3 s are over they count, in one rebuild. The last
// news of a collector that then goes quiet would otherwise keep a child's allowed series hidden.
TEST_F(SeriesListStateTest, TheCollectorsNewsWithinThePauseCountWhenItIsOver)
{
    Profile &kind = profiles.liste.first();
    kind.isKids = true;
    kind.maxFsk = 12;
    activeSection().set(Bereich::series);
    SeriesListState &s = loaded({serie(1, u"A"_s, u"1"_s), serie(2, u"B"_s, u"1"_s), serie(3, u"C"_s, u"1"_s)});
    fsk.putSeries(1, 6);
    s.onFskUpdate();
    EXPECT_EQ(shownIds(), QList<qint64>{1});
    QSignalSpy neu(&s, &SeriesListState::geaendert);
    // Advancing the scheduler, not just its clock, also runs work that has fallen due. Reports
    // come at 1 s and 2 s after the accepted one; at 3 s the rebuild happens without a further
    // report.
    scheduler.advanceMs(1'000);
    fsk.putSeries(2, 0);
    s.onFskUpdate();
    scheduler.advanceMs(1'000);
    // Age 12 equals the limit and is allowed.
    fsk.putSeries(3, 12);
    s.onFskUpdate();
    EXPECT_EQ(neu.count(), 0) << "within 3 s of the last update";
    scheduler.advanceMs(1'000);
    EXPECT_EQ(neu.count(), 1) << "the pause is over: one rebuild for both";
    EXPECT_EQ(shownIds(), (QList<qint64>{1, 2, 3}));
    // A longer wait shows that the delayed rebuild happens once and does not repeat.
    scheduler.advanceMs(10'000);
    EXPECT_EQ(neu.count(), 1);
}

TEST_F(SeriesListStateTest, AFailedLoadKeepsTheShownSeriesAndPagingGrowsNearTheEnd)
{
    // The numbers are padded to three digits, so that the order by name matches the order by id.
    QList<SeriesItem> viele;
    for (int i = 1; i <= 200; ++i)
        viele << serie(i, u"Serie %1"_s.arg(i, 3, 10, QLatin1Char('0')), u"1"_s);
    SeriesListState &s = loaded(viele);
    EXPECT_EQ(s.visibleItems().size(), 200u);
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count());
    s.onContentScroll(100, 2000);
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count());
    // The same second argument with 1300 in place of 100 counts as near the end and adds one step
    // of kMehrAmEnde. restNachladen() then releases the rest, up to the 200 series there are.
    s.onContentScroll(1300, 2000);
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count() + SeriesListState::kMehrAmEnde);
    s.restNachladen();
    EXPECT_EQ(s.shown(), 200);

    QSignalSpy fertig(&s, &SeriesListState::ladungFertig);
    s.reload();
    EXPECT_EQ(refreshes, 1);
    // Index 1, as the first load used the categories' call 0. The spy was created after that load
    // and counts this one alone.
    categoriesCalls.answer(1, Categories::failed({u"Zeitüberschreitung"_s}));
    settle([&fertig] { return fertig.count() == 1; });
    EXPECT_EQ(s.stand(), SeriesListState::Stand::fehler);
    EXPECT_EQ(s.fehler().text, u"Zeitüberschreitung"_s);
    EXPECT_EQ(s.visibleItems().size(), 200u);
}

// A long list is filtered on a worker. Of two sorts chosen one after the other only the second one's order is
// taken, and an answer that comes after the list is gone changes nothing.
TEST_F(SeriesListStateTest, ALongListIsFilteredOnAWorkerAndOnlyTheLatestAnswerIsTaken)
{
    // Exactly the threshold, so the worker must already be used at this length and not just above
    // it.
    const int n = int(SeriesListState::kNebenherAb);
    QList<SeriesItem> viele;
    // Titles are scattered numbers that repeat after n / 2 series, so names tie. Years run from
    // 1990 to 2019 and ratings from 0.0 to 8.9: series 90 gets 1990 and 0.0, series 91 gets 1991
    // and 0.1.
    for (int i = 1; i <= n; ++i)
        viele << serie(i, u"Serie %1"_s.arg((i * 7919) % (n / 2)), u"1"_s, 1990 + i % 30, (i % 90) / 10.0);
    SeriesListState &s = loaded(viele);
    EXPECT_TRUE(s.visibleItems().empty()) << "the first filter runs on a worker";
    EXPECT_TRUE(s.filtert());
    settle([&s] { return s.visibleItems().size() == size_t(n); });
    EXPECT_FALSE(s.filtert());

    // The expected orders come from the same filter function, called directly. The test is thus
    // about which answer is taken, not about how the sort works.
    const SeriesSource source = SeriesSource::from(viele);
    const auto order = [&source](SeriesSort sort) {
        SeriesFilterRules rules;
        rules.categoryId = u"1"_s;
        rules.sort = sort;
        return idsOf(source, applySeriesFilters(source, rules));
    };
    // With equal orders the test could not tell the older answer from the newer one.
    ASSERT_NE(order(SeriesSort::yearDesc), order(SeriesSort::ratingDesc));
    // As the screen does: every rebuild takes the visible items.
    QList<QList<qint64>> gebaut;
    // Positions are read against shownItems(), the list they belong to. With the state as context
    // object, the connection ends when the state does.
    QObject::connect(&s, &SeriesListState::geaendert, &s,
                     [this, &gebaut] { gebaut << idsOf(*state->shownItems(), state->visibleItems()); });
    s.setSort(SeriesSort::yearDesc);
    s.setSort(SeriesSort::ratingDesc);
    // Each setSort() signals at once, before its worker has answered, so both entries still hold
    // the alphabetical order.
    EXPECT_EQ(gebaut, (QList<QList<qint64>>(2, order(SeriesSort::alphabetical)))) << "the shown ones stay meanwhile";
    settle([&s] { return !s.filtert(); });
    // Waiting for filtert() alone could miss a slower first worker. Emptying the pool and then the
    // event queue gives its late answer the chance to show up as a fourth entry.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(gebaut.size(), 3) << "the older sort's answer is dropped";
    EXPECT_EQ(gebaut.last(), order(SeriesSort::ratingDesc));
    EXPECT_EQ(s.total(), n);

    s.setSort(SeriesSort::yearDesc);
    EXPECT_TRUE(s.filtert());
    // Destroyed while the filter is running; the reference s must not be used from here on. The
    // fourth entry expected below is the immediate signal of the last setSort(), and the worker's
    // answer must not add a fifth.
    state.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(gebaut.size(), 4) << "nothing after the list is gone";
}

} // namespace
