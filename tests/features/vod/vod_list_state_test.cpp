#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/vorlade_menge.h"
#include "features/home/rail_order.h"
#include "features/shared/tv_focus_registry.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_filter.h"
#include "features/vod/vod_list_state.h"
#include "features/vod/vod_source_list.h"
#include "support/fake_profiles.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"
#include "support/held_worker_pool.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Films = ProviderResult<QList<VodItem>>;
using Categories = ProviderResult<QList<VodCategory>>;
using View = VodFilterRules::View;

// The fixed present of both groups of tests: the filter rules get it as nowMs and the fake clock
// starts at it, so a window such as the last 24 hours does not depend on the day the tests run.
constexpr qint64 kNowMs = 1'780'000'000'000;

// Builds a film from the few fields the tests vary. What a caller leaves out stays empty, which is
// how films without category, year or date come about. Dates are made in UTC, so the local time
// zone plays no part.
VodItem film(qint64 id, const QString &name, std::optional<QString> category = std::nullopt,
             std::optional<int> year = std::nullopt, std::optional<qint64> addedSecs = std::nullopt, bool adult = false)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.categoryId = std::move(category);
    f.year = year;
    if (addedSecs)
        f.added = QDateTime::fromSecsSinceEpoch(*addedSecs, Qt::UTC);
    f.adult = adult;
    f.url = u"http://127.0.0.1:9/movie/u/p/%1.mkv"_s.arg(id);
    return VodItem(f);
}

QList<VodItem> numbered(int count, const QString &category = u"1"_s)
{
    QList<VodItem> films;
    for (int i = 1; i <= count; ++i)
        films << film(i, u"Film %1"_s.arg(i, 5, 10, QLatin1Char('0')), category);
    return films;
}

// Filter results are indices into list.films() and mean something only together with the list they
// were worked out from. Ids let a test name the films it expects whatever their place in the list.
QList<qint64> idsOf(const VodSourceList &list, const std::vector<int> &positions)
{
    QList<qint64> ids;
    for (int i : positions)
        ids << list.films()[i].streamId();
    return ids;
}

class CountingTracker final : public NewItemsTracker
{
public:
    // Notes how many films a sync was given and whether it was called complete, then finishes
    // without awaiting anything, so a load is not held up by the tracker.
    QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>> added, QString, bool complete) override
    {
        syncs << qMakePair(added.size(), complete);
        co_return;
    }
    QList<QPair<qsizetype, bool>> syncs;
};

// --- the filter and sort rules, on their own ---

class VodFilterTest : public ::testing::Test
{
protected:
    // The cache is reached through a global pointer. It has to be taken out again before the
    // fixture's fsk is destroyed, or the pointer would dangle into the next test.
    void SetUp() override { FskCache::install(&fsk); }
    void TearDown() override { FskCache::install(nullptr); }

    // Takes the rules by value, so setting the present leaves the caller's copy alone. The ids
    // come back in display order, so one comparison covers both which films pass and how they are
    // sorted.
    QList<qint64> run(const QList<VodItem> &films, VodFilterRules rules)
    {
        const VodSourceList list(films);
        rules.nowMs = kNowMs;
        return idsOf(list, applyVodFilters(list, rules));
    }

    FskCache fsk;
};

// With a limit of 12, film 7 rated exactly 12 passes and film 2 rated 16 does not. Film 3 has no
// cache entry and film 4 has one without a rating; an unknown rating keeps both out. The adult
// flag outweighs the cache: film 5 is rated 0 and still goes. An empty set and nullopt differ: the
// first is a kids profile without a category limit, the second is no kids profile, where even
// maxFsk is ignored.
TEST_F(VodFilterTest, KidsSeeOnlyKnownRatingsWithinTheirLimitAndTheirCategories)
{
    const QList<VodItem> films = {film(1, u"Rated 6"_s, u"a"_s),
                                  film(2, u"Rated 16"_s, u"a"_s),
                                  film(3, u"Unrated"_s, u"a"_s),
                                  film(4, u"Looked up, none"_s, u"a"_s),
                                  film(5, u"Adult flag"_s, u"a"_s, {}, {}, true),
                                  film(6, u"Other category"_s, u"b"_s),
                                  film(7, u"No category"_s)};
    fsk.putMovie(1, 6);
    fsk.putMovie(2, 16);
    fsk.putMovie(4, std::nullopt);
    fsk.putMovie(5, 0);
    fsk.putMovie(6, 0);
    fsk.putMovie(7, 12);
    const struct
    {
        const char *why;
        std::optional<QSet<QString>> allowed;
        QList<qint64> shown;
    } cases[] = {
        {"no allowed categories restrict no category", QSet<QString>{}, {7, 6, 1}},
        {"allowed categories keep only theirs, films without category go", QSet<QString>{u"a"_s}, {1}},
        {"outside a kids profile nothing is tested", std::nullopt, {5, 4, 7, 6, 2, 1, 3}},
    };
    for (const auto &c : cases) {
        VodFilterRules rules;
        rules.kidsAllowed = c.allowed;
        rules.maxFsk = 12;
        EXPECT_EQ(run(films, rules), c.shown) << c.why;
    }
}

// Film 4 shows how the rules combine. Its name matches "alpha", but without a chosen category it
// stays out because its own is hidden; inside that category the same search finds it. A category
// id that no film carries gives an empty result, not a fall back to all films.
TEST_F(VodFilterTest, CategoryViewDropsHiddenCategoriesOnlyWithoutChosenCategoryAndSearchesNames)
{
    const QList<VodItem> films = {film(1, u"Alpha"_s, u"a"_s), film(2, u"Beta"_s, u"hidden"_s), film(3, u"Gamma"_s),
                                  film(4, u"ALPHAVILLE"_s, u"hidden"_s), film(5, u"Ночь в Городе"_s, u"a"_s)};
    const struct
    {
        const char *why;
        std::optional<QString> category;
        QString search;
        QList<qint64> shown;
    } cases[] = {
        {"all films: hidden categories out, films without category stay", std::nullopt, {}, {1, 3, 5}},
        {"a chosen hidden category shows its films", u"hidden"_s, {}, {4, 2}},
        {"search ignores letter case", std::nullopt, u"alpha"_s, {1}},
        {"search inside a category", u"hidden"_s, u"ALPHA"_s, {4}},
        {"search in another script", std::nullopt, u"В гОР"_s, {5}},
        {"a category the list does not hold", u"gone"_s, {}, {}},
    };
    for (const auto &c : cases) {
        VodFilterRules rules;
        rules.hidden = {u"hidden"_s};
        rules.categoryId = c.category;
        rules.search = c.search;
        EXPECT_EQ(run(films, rules), c.shown) << c.why;
    }
}

// Equal keys fall back to the name, and equal names to the order of the list: films 2 and 5 are
// both "alpha" in lower case and stay 2 before 5. Under addedDesc the undated films follow the
// dated ones by name, 2, 5, 4. Under releaseDesc film 6 counts as June 2001 from the lookup, not
// as 1990 from its year, which puts it ahead of films 1 and 4 at 1 January 2001.
TEST_F(VodFilterTest, SortOrdersOfTheCategoryView)
{
    const qint64 day = 86'400;
    const QList<VodItem> films = {film(1, u"beta"_s, {}, 2001, 10 * day),
                                  film(2, u"Alpha"_s, {}, 2020),
                                  film(3, u"Zulu"_s, {}, {}, 30 * day),
                                  film(4, u"Äpfel"_s, {}, 2001),
                                  film(5, u"alpha"_s),
                                  film(6, u"Cached"_s, {}, 1990, 20 * day)};
    const auto releaseDates = [](qint64 id) -> std::optional<QDate> {
        if (id == 6)
            return QDate(2001, 6, 1);
        return std::nullopt;
    };
    const struct
    {
        VodSort sort;
        QList<qint64> shown;
    } cases[] = {
        // Lower-cased names in code-unit order: "ä" comes after every ASCII letter.
        {VodSort::alphabetical, {2, 5, 1, 6, 3, 4}},
        {VodSort::addedDesc, {3, 6, 1, 2, 5, 4}},
        // The cached date first, then 1 January of the year; equal keys by name; films without either last.
        {VodSort::releaseDesc, {2, 6, 1, 4, 5, 3}},
    };
    for (const auto &c : cases) {
        VodFilterRules rules;
        rules.sort = c.sort;
        rules.releaseDate = releaseDates;
        EXPECT_EQ(run(films, rules), c.shown) << VodSortLabel::valueName(c.sort).toStdString();
    }
}

// The search "zzz" matches no title, so a view that applied it would come out empty. In the newest
// view film 1 is 90,000 seconds old, beyond the 86,400 of a day, and film 5 has no date. Film 3
// lies in a hidden category and is missing there, yet the continue and watch list views show it.
// The watch list names 3 before 1, but the result follows the film list.
TEST_F(VodFilterTest, OtherViewsIgnoreSearchAndSort)
{
    const qint64 now = kNowMs / 1000;
    const QList<VodItem> films = {film(1, u"Old"_s, u"a"_s, {}, now - 90'000),
                                  film(2, u"Yesterday"_s, u"a"_s, {}, now - 3'600),
                                  film(3, u"Hidden new"_s, u"h"_s, {}, now - 60),
                                  film(4, u"Newest"_s, {}, {}, now - 10), film(5, u"Undated"_s, u"a"_s)};
    const struct
    {
        const char *why;
        View view;
        QList<qint64> shown;
    } cases[] = {
        {"new: the last 24 hours, newest first, hidden categories out", View::newest, {4, 2}},
        {"continue watching: last watched first", View::resume, {5, 1, 3}},
        {"watch list: in list order", View::gemerkt, {1, 3}},
    };
    for (const auto &c : cases) {
        VodFilterRules rules;
        rules.view = c.view;
        rules.search = u"zzz"_s;
        rules.sort = VodSort::releaseDesc;
        rules.hidden = {u"h"_s};
        rules.resumeAt = {{1, 200}, {3, 100}, {5, 300}};
        rules.gemerkt = {3, 1};
        EXPECT_EQ(run(films, rules), c.shown) << c.why;
    }
}

// The expected order comes from a stable sort with QString's own comparison, which works on UTF-16
// code units. There the emoji begins with the surrogate 0xD83D and sorts before U+E000, although
// its code point is larger; comparing UTF-8 bytes would give the reverse. Names that are equal in
// lower case, such as "b" and "B", must keep their list order, hence stable_sort.
TEST(VodSourceListTest, NameOrderIsThatOfTheLowerCasedNamesInCodeUnitsThenOfTheList)
{
    // Letter case, other scripts, a character that lower-cases to two, names alike in more than eight bytes or
    // apart only at their ends, characters from U+E000 on against those beyond U+FFFF (surrogates in UTF-16).
    const QStringList names = {u"b"_s,
                               u"B"_s,
                               u"ein film nummer 10"_s,
                               u"ein film nummer 9"_s,
                               u"Ein Film Nummer 1"_s,
                               u"Äpfel"_s,
                               u"apfel"_s,
                               u"İstanbul"_s,
                               u"istanbul"_s,
                               u"\uE000 privat"_s,
                               u"\U0001F600 lachen"_s,
                               u"\uFFFD"_s,
                               u""_s,
                               u"abcdefgh"_s,
                               u"ABCDEFGHI"_s,
                               u"abcdefgh"_s,
                               u"Ночь"_s,
                               u"ночь в городе"_s,
                               u"zeta"_s};
    QList<VodItem> films;
    for (qsizetype i = 0; i < names.size(); ++i)
        films << film(i + 1, names[i]);
    const VodSourceList list(films);

    std::vector<int> expected(size_t(names.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&names](int a, int b) { return names[a].toLower() < names[b].toLower(); });
    EXPECT_EQ(list.byName(), expected);
    // The search text is handed over as lower-cased UTF-8. "İ" becomes "i" plus a combining dot,
    // so the film is found only if the list lower-cased its name by the same rule.
    EXPECT_TRUE(list.nameContains(7, names[7].toLower().toStdString()));
}

// The helper makes a new block of positions each time, so the model has to compare the numbers and
// not the pointers to recognise step two. That step grows from 2 to 3 built rows and must report
// one insertion, because a reset would make an attached view start over. In the last step the
// other list holds the same films, but being another list is enough for a reset.
TEST(VodFilmModelTest, TheSamePositionsFilteredAgainOnlyChangeTheBuiltRowsOthersOrAnotherListReset)
{
    const auto list =
        std::make_shared<const VodSourceList>(QList<VodItem>{film(1, u"A"_s), film(2, u"B"_s), film(3, u"C"_s)});
    const auto other = std::make_shared<const VodSourceList>(list->films());
    const auto positions = [](std::vector<int> p) { return std::make_shared<const std::vector<int>>(std::move(p)); };
    VodFilmModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const struct
    {
        const char *why;
        std::shared_ptr<const VodSourceList> list;
        std::vector<int> positions;
        int shown;
        int resets;
        int inserted;
    } steps[] = {
        {"the first positions", list, {0, 1, 2}, 2, 1, 0},
        {"the same positions in a new block: one row more built, no reset", list, {0, 1, 2}, 3, 0, 1},
        {"other positions", list, {2, 1, 0}, 3, 1, 0},
        {"the same positions of another list", other, {2, 1, 0}, 3, 1, 0},
    };
    for (const auto &step : steps) {
        // All steps run on one model and build on each other, so the signals are counted afresh
        // for each step.
        resets.clear();
        inserted.clear();
        model.setFilms(step.list, positions(step.positions), step.shown);
        EXPECT_EQ(resets.size(), step.resets) << step.why;
        EXPECT_EQ(inserted.size(), step.inserted) << step.why;
        EXPECT_EQ(model.rowCount(), step.shown) << step.why;
        EXPECT_EQ(model.film(0).streamId(), step.list->films()[step.positions[0]].streamId()) << step.why;
    }
}

// Both lists hold equal films and still differ in revision. It marks the list object and not its
// content, so a result worked out for one list can be told from that of another.
TEST(VodSourceListTest, EveryListHasItsOwnRevision)
{
    const VodSourceList a({film(1, u"A"_s)});
    const VodSourceList b({film(1, u"A"_s)});
    EXPECT_NE(a.revision(), b.revision());
}

// --- the state ---

/// A state over gated fetches, fake time and stand-in caches and tracker, in a profile of its own.
class VodListStateTest : public ::testing::Test
{
protected:
    // Whatever a state may reach through globals has to be in place before make() runs. The films
    // area is made the active one because logging and rebuilding depend on it, and the profile's
    // category order is waited for here so that no test starts with it half loaded.
    void SetUp() override
    {
        scheduler.clock.setMicros(kNowMs * 1000);
        profiles.liste = {testProfil(u"Anna"_s)};
        profiles.aktiv = u"anna"_s;
        ProfileManager::install(&profiles);
        FskCache::install(&fsk);
        Seam<NewItemsTracker>::install(&tracker);
        AppSettings::instance().metadatenAutomatik = false;
        activeSection().set(Bereich::vod);
        QCoro::waitFor(CategoryOrderStore::instance().initFor(u"anna"_s));
    }
    void TearDown() override
    {
        state.reset();
        const ProviderError ende{u"Ende"_s};
        categoriesCalls.answerOpen(Categories::failed(ende));
        categoryCalls.answerOpen(Films::failed(ende));
        allCalls.answerOpen(Films::failed(ende));
        ProfileManager::install(nullptr);
        FskCache::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        activeSection().set(-1);
    }

    VodListState &make()
    {
        // The fetches for the categories and for all films have no argument, so they give the gate
        // a constant 0 as key. The category fetch passes its id, which tests read back from
        // categoryCalls.asked. Another make() replaces the former state, and references to that
        // one are then invalid.
        VodQuelle quelle;
        quelle.categories = [this] { return categoriesCalls.fn()(0); };
        quelle.category = categoryCalls.fn();
        quelle.all = [this] { return allCalls.fn()(0); };
        quelle.refreshAll = [this] { ++refreshes; };
        state = std::make_unique<VodListState>(std::move(quelle), VodListUmgebung{&scheduler.clock, &scheduler});
        return *state;
    }

    static Categories categories(QList<VodCategory> list) { return {std::move(list)}; }
    static Films films(QList<VodItem> list) { return {std::move(list)}; }

    /// Lets finished fetches and the list's worker come back.
    void settle(const std::function<bool()> &done) { EXPECT_TRUE(QTest::qWaitFor(done, 10'000)); }

    /// A state whose first load has finished with `list` in category "1" of the categories "1" and "2".
    VodListState &loaded(QList<VodItem> list)
    {
        VodListState &s = make();
        // The spy must exist before start() so that it cannot miss the signal. An answer needs an
        // open call, hence the wait until the category has been asked for. That fetch is category
        // call 0, so the next category a test chooses is call 1.
        QSignalSpy fertig(&s, &VodListState::ladungFertig);
        s.start();
        categoriesCalls.answer(0, categories({{u"1"_s, u"Eins"_s}, {u"2"_s, u"Zwei"_s}}));
        settle([this] { return !categoryCalls.asked.isEmpty(); });
        categoryCalls.answer(0, films(std::move(list)));
        settle([&fertig] { return fertig.count() == 1; });
        return s;
    }

    // Members are destroyed in reverse order, so the state stands last: it would go before the
    // scheduler, gates and caches it works with even if nothing had reset it.
    TempAppRoot root;
    LogNotes log;
    FakeScheduler scheduler;
    FakeProfiles profiles;
    FskCache fsk;
    CountingTracker tracker;
    GatedCalls<int, Categories> categoriesCalls;
    GatedCalls<QString, Films> categoryCalls;
    GatedCalls<int, Films> allCalls;
    int refreshes = 0;
    std::unique_ptr<VodListState> state;
};

TEST_F(VodListStateTest, LoadRestoresTheLastCategoryOrTheFirstListedAndReportsTheFilms)
{
    const struct
    {
        std::optional<QString> last;
        QString shown;
    } cases[] = {{u"2"_s, u"2"_s}, {u"gone"_s, u"1"_s}, {std::nullopt, u"1"_s}};
    for (const auto &c : cases) {
        profiles.saveLastCategory(u"vod"_s, c.last);
        // Fresh gates for each round, so that index 0 again means the first call of the new state.
        categoriesCalls = {};
        categoryCalls = {};
        tracker.syncs.clear();
        VodListState &s = make();
        QSignalSpy fertig(&s, &VodListState::ladungFertig);
        s.start();
        categoriesCalls.answer(0, categories({{u"1"_s, u"Eins"_s}, {u"2"_s, u"Zwei"_s}}));
        settle([this] { return !categoryCalls.asked.isEmpty(); });
        EXPECT_EQ(categoryCalls.asked, QList<QString>{c.shown}) << c.last.value_or(u"none"_s).toStdString();
        categoryCalls.answer(0, films({film(1, u"A"_s, c.shown)}));
        settle([&fertig] { return fertig.count() == 1; });
        EXPECT_EQ(s.stand(), VodListState::Stand::geladen);
        // The names cover both listed categories, whichever was fetched. The tracker hears of one
        // film with complete set to false, as the load asked for a single category and not for the
        // library.
        EXPECT_EQ(s.categoryNames().value(u"2"_s), u"Zwei"_s);
        EXPECT_EQ(s.visibleItems().size(), 1u);
        EXPECT_EQ(tracker.syncs, (QList<QPair<qsizetype, bool>>{{1, false}}));
    }
}

// An empty category list counts as a valid answer and not as a failure: the load goes on with the
// fetch for all films and the chosen category stays nullopt.
TEST_F(VodListStateTest, NoCategoriesShowAllFilmsFromTheLibrary)
{
    VodListState &s = make();
    QSignalSpy fertig(&s, &VodListState::ladungFertig);
    s.start();
    categoriesCalls.answer(0, categories({}));
    settle([this] { return !allCalls.asked.isEmpty(); });
    allCalls.answer(0, films(numbered(3)));
    settle([&fertig] { return fertig.count() == 1; });
    EXPECT_TRUE(categoryCalls.asked.isEmpty());
    EXPECT_EQ(s.categoryId(), std::nullopt);
    EXPECT_EQ(s.visibleItems().size(), 3u);
}

// An empty allowed list lists every category but the adult one, so "1" and "3". With "3" and "2"
// allowed only "3" is listed, as the adult mark outweighs the permission. The permitted set itself
// is not cut down: it still has two entries in that case.
TEST_F(VodListStateTest, KidsProfileListsNonAdultCategoriesItMayWatch)
{
    Profile &kind = profiles.liste.first();
    kind.isKids = true;
    kind.maxFsk = 12;
    const struct
    {
        QStringList allowed;
        QStringList listed;
    } cases[] = {{{}, {u"1"_s, u"3"_s}}, {{u"3"_s, u"2"_s}, {u"3"_s}}};
    for (const auto &c : cases) {
        kind.allowed.insert(u"vod"_s, c.allowed);
        categoriesCalls = {};
        VodListState &s = make();
        s.start();
        categoriesCalls.answer(
            0, categories({{u"1"_s, u"Trickfilme"_s}, {u"2"_s, u"Erwachsene"_s, {}, true}, {u"3"_s, u"Natur"_s}}));
        settle([&s] { return !s.categories().isEmpty(); });
        QStringList listed;
        for (const VodCategory &category : s.categories())
            listed << category.id;
        EXPECT_EQ(listed, c.listed);
        ASSERT_TRUE(s.kidsAllowed());
        EXPECT_EQ(s.kidsAllowed()->size(), c.allowed.size());
    }
}

TEST_F(VodListStateTest, FailedLoadKeepsTheShownFilmsAndReportsTheError)
{
    VodListState &s = loaded(numbered(5));
    QSignalSpy fertig(&s, &VodListState::ladungFertig);
    // Opens categories call 1, call 0 being that of the first load. The counter stands at 1
    // afterwards, so start() alone asks for no refresh. The failure has to end with ladungFertig
    // as well, or whoever waits for that signal would wait for good.
    s.reload();
    EXPECT_EQ(refreshes, 1);
    categoriesCalls.answer(1, Categories::failed({u"Zeitüberschreitung"_s}));
    settle([&fertig] { return fertig.count() == 1; });
    EXPECT_EQ(s.stand(), VodListState::Stand::fehler);
    EXPECT_EQ(s.fehler().text, u"Zeitüberschreitung"_s);
    EXPECT_EQ(s.visibleItems().size(), 5u);
}

TEST_F(VodListStateTest, CategoryChoiceLogsStoresAndDropsTheOlderAnswer)
{
    VodListState &s = loaded(numbered(5));
    // Two choices with no answer in between: category call 1 for "2" and all-films call 0 for the
    // row of all films. The later choice counts. If the late answer for "2" were taken, one film
    // would show instead of four.
    s.setCategory(u"2"_s);
    s.setCategory(std::nullopt);
    EXPECT_EQ(profiles.lastCategoryFor(u"vod"_s), std::nullopt) << "the row of all films stores none";
    EXPECT_TRUE(log.lines().contains(u"vod: Kategorie=2"_s));
    EXPECT_TRUE(log.lines().contains(u"vod: Kategorie=ALLE"_s));
    EXPECT_TRUE(s.categoryLoading());
    allCalls.answer(0, films(numbered(4, u"1"_s)));
    settle([&s] { return !s.categoryLoading(); });
    // The answer for the category chosen first arrives last.
    categoryCalls.answer(1, films(numbered(1, u"2"_s)));
    // Lets the late answer run to its end; without this wait the checks below could pass before it
    // had any chance to replace the films.
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(s.categoryId(), std::nullopt);
    EXPECT_EQ(s.visibleItems().size(), 4u);
}

TEST_F(VodListStateTest, FailedCategoryKeepsTheFilmsAndItsRetryAsksAgain)
{
    VodListState &s = loaded(numbered(5));
    s.setCategory(u"2"_s);
    categoryCalls.answer(1, Films::failed({u"Abgelehnt"_s}));
    settle([&s] { return !s.categoryLoading(); });
    ASSERT_TRUE(s.categoryError());
    EXPECT_EQ(s.categoryError()->message, u"Abgelehnt"_s);
    EXPECT_EQ(s.items()->size(), 5);
    // The retry repeats the category that failed, not the one whose films still show, and clears
    // the error as soon as it asks, before an answer is there.
    s.retry();
    EXPECT_EQ(categoryCalls.asked.last(), u"2"_s);
    EXPECT_FALSE(s.categoryError());
}

TEST_F(VodListStateTest, BackToAllFilmsOfAnUnchangedLibraryTheListIsNotWorkedOutAgain)
{
    VodListState &s = loaded(numbered(3));
    const QList<VodItem> bibliothek = numbered(4, u"2"_s);
    // Copies of a QList share their data, so both rounds with bibliothek hand over the same
    // storage, while a new numbered(4) has equal films in storage of its own. The sizes 4 and 3
    // let the waits tell which list has arrived. The result is compared by pointer, and erste
    // keeps the first list alive, so a new one cannot turn up at the same address.
    const auto alleFilme = [&](QList<VodItem> list) {
        s.setCategory(std::nullopt);
        allCalls.answer(allCalls.asked.size() - 1, films(std::move(list)));
        settle([&s] { return !s.categoryLoading() && s.items() && s.items()->size() == 4; });
        return s.items();
    };
    const auto kategorie = [&] {
        s.setCategory(u"1"_s);
        categoryCalls.answer(categoryCalls.asked.size() - 1, films(numbered(3)));
        settle([&s] { return !s.categoryLoading() && s.items()->size() == 3; });
    };
    const std::shared_ptr<const VodSourceList> erste = alleFilme(bibliothek);
    kategorie();
    EXPECT_EQ(alleFilme(bibliothek), erste) << "the same library";
    kategorie();
    EXPECT_NE(alleFilme(numbered(4, u"2"_s)), erste) << "a library loaded anew";
    EXPECT_EQ(s.visibleItems().size(), 4u);
}

TEST_F(VodListStateTest, ContinueWatchingIsMadeFromTheWholeLibraryAlsoOnRetry)
{
    QCoro::waitFor(profiles.saveMovieProgress(3, 40min, 90min, u"Film 00003"_s, std::nullopt));
    // A few milliseconds between the two saves let film 9 count as watched later than film 3,
    // which the order 9, 3 at the end relies on.
    QTest::qWait(5);
    QCoro::waitFor(profiles.saveMovieProgress(9, 40min, 90min, u"Film 00009"_s, std::nullopt));
    VodListState &s = make();
    s.start();
    categoriesCalls.answer(0, categories({{u"1"_s, u"Eins"_s}}));
    settle([this] { return !categoryCalls.asked.isEmpty(); });
    categoryCalls.answer(0, films(numbered(5)));
    // After the first load the screen turns to the films to continue.
    settle([this] { return !allCalls.asked.isEmpty(); });
    EXPECT_EQ(s.view(), View::resume);
    allCalls.answer(0, Films::failed({u"Weg"_s}));
    settle([&s] { return !s.categoryLoading(); });
    // Film 9 is not among the five films of the category loaded first, so the view needs the whole
    // library. The retry must therefore open a second all-films call and not a category call.
    s.retry();
    ASSERT_EQ(allCalls.asked.size(), 2);
    allCalls.answer(1, films(numbered(10, u"7"_s)));
    settle([&s] { return !s.categoryLoading(); });
    EXPECT_EQ(s.items()->size(), 2) << "the view holds only the films to continue";
    s.setSearch(u"nothing like it"_s);
    EXPECT_EQ(idsOf(*s.items(), s.visibleItems()), (QList<qint64>{9, 3}));
}

TEST_F(VodListStateTest, StateDeletedWhileACategoryLoadsChangesNothing)
{
    VodListState &s = loaded(numbered(5));
    s.setCategory(u"2"_s);
    // From here on s refers to a destroyed object and must not be used. The answer below resumes a
    // fetch whose owner is gone, and the wait gives it the time to run to its end.
    state.reset();
    categoryCalls.answer(1, films(numbered(2, u"2"_s)));
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(state);
}

TEST_F(VodListStateTest, NewListWaitsForItsKeysOffTheInterfaceThread)
{
    VodListState &s = loaded(numbered(5));
    s.setCategory(u"2"_s);
    {
        // While this object lives the worker pool is held, so the new list cannot be finished and
        // the old five films must stay. A fixed number of event loop turns is used because there
        // is no condition to wait for: nothing may change. Leaving the block releases the worker.
        HeldWorkerPool held;
        categoryCalls.answer(1, films(numbered(2, u"2"_s)));
        // The answer's own turns of the event loop; the worker it waits for is held.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(s.categoryLoading());
        EXPECT_EQ(s.items()->size(), 5);
    }
    settle([&s] { return !s.categoryLoading(); });
    EXPECT_EQ(s.items()->size(), 2);
}

// The open list is noted every 2 seconds: 4 seconds give two lines, and each later stretch of 2
// seconds with the list in view gives one more. Another area, no area or a cover on top stops the
// lines, and they resume when it goes.
TEST_F(VodListStateTest, LongListsAreLoggedWhileOpen)
{
    VodListState &s = loaded(numbered(2001));
    EXPECT_EQ(s.visibleItems().size(), 2001u);
    EXPECT_EQ(log.lines().count(u"vod: gefiltert 2001 Eintraege (sortiert nach alphabetical)"_s), 1);
    scheduler.advanceMs(4'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 2);
    // Another area shows (live TV plays): the list is not open to the user, and the log stays quiet.
    activeSection().set(Bereich::live);
    scheduler.advanceMs(60'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 2);
    activeSection().set(-1);
    scheduler.advanceMs(10'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 2) << "nor in the background";
    activeSection().set(Bereich::vod);
    scheduler.advanceMs(2'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 3);
    // A film's page and its player lie over the list for an hour: quiet, and the watch goes on after Back.
    s.setVerdeckt(true);
    scheduler.advanceMs(3'600'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 3);
    s.setVerdeckt(false);
    scheduler.advanceMs(2'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 4);
    s.visibleItems();
    EXPECT_EQ(log.lines().count(u"vod: gefiltert 2001 Eintraege (sortiert nach alphabetical)"_s), 1)
        << "a cached result is not logged again";
    s.setSearch(u"Film 0"_s);
    s.visibleItems();
    EXPECT_EQ(log.lines().count(u"vod: gefiltert 2001 Eintraege (sortiert nach alphabetical)"_s), 2);
    // Numbers are padded to five digits, so "Film 0" still matches all 2001 films, while "Film 01"
    // matches 01000 to 01999, that is 1000. A list of that length is not watched, and ten more
    // seconds add no line.
    s.setSearch(u"Film 01"_s);
    EXPECT_EQ(s.visibleItems().size(), 1000u);
    scheduler.advanceMs(10'000);
    EXPECT_EQ(log.lines().count(u"vod: Liste offen"_s), 4);
}

// At 100 of 2000 the end is far and nothing grows; at 1200 of 2000 one step of 60 is added. The
// 200 films leave room for that step. Sorting alone does not reset the count in this test:
// visibleItems() is called to work out the new result, and that starts small again.
TEST_F(VodListStateTest, PagingStartsSmallGrowsNearTheEndAndAllOnKeyEntry)
{
    VodListState &s = loaded(numbered(200));
    s.visibleItems();
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count());
    s.onContentScroll(100, 2000);
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count());
    s.onContentScroll(1200, 2000);
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count() + 60);
    s.restNachladen();
    EXPECT_EQ(s.shown(), 200);
    s.setSort(VodSort::addedDesc);
    EXPECT_EQ(profiles.vodSortIndex(), 1);
    s.visibleItems();
    EXPECT_EQ(s.shown(), VorladeMenge::instance().count()) << "a new filter result starts small again";
}

TEST_F(VodListStateTest, FinishedCollectorPassesRefilterOnlyForReleaseOrderOrKids)
{
    VodListState &s = loaded(numbered(3));
    QSignalSpy geaendert(&s, &VodListState::geaendert);
    // This progress belongs to a global worker and outlives the test, so it is set back to nullopt
    // at the end. The flag in each report tells a running pass from a finished one, and only a
    // finished one may count up dataRevision.
    auto &progress = ReleaseDateWorker::instance().progress();
    progress.set(ReleaseWorkerProgress{10, 10, false});
    EXPECT_EQ(s.dataRevision(), 0) << "alphabetical order outside a kids profile needs no new dates";
    s.setSort(VodSort::releaseDesc);
    // Changing the sort order may itself have raised the signal, so the count starts again here.
    geaendert.clear();
    for (int done = 1; done <= 3; ++done) {
        scheduler.advanceMs(1'500);
        progress.set(ReleaseWorkerProgress{done, 10, true});
    }
    EXPECT_EQ(s.dataRevision(), 0) << "a running pass changes nothing";
    progress.set(ReleaseWorkerProgress{10, 10, false});
    EXPECT_EQ(s.dataRevision(), 1);
    EXPECT_EQ(geaendert.count(), 1);
    // Outside the films area the revision still goes up, so the result is known to be out of date,
    // but no signal asks for a rebuild.
    activeSection().set(Bereich::live);
    progress.set(ReleaseWorkerProgress{11, 11, false});
    EXPECT_EQ(s.dataRevision(), 2);
    EXPECT_EQ(geaendert.count(), 1) << "no rebuild outside the films area";
    progress.set(std::nullopt);
}

} // namespace
