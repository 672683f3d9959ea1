/*
 * Checks which channels a live filter lets through, in which order, and which variant stands for a
 * bundle. A LiveRows object takes a channel list with neu() and answers rows() for a filter, plain
 * or bundled by quality. The bundles can also be grouped ahead on a worker and taken over, or a
 * single view computed ahead as a job of its own. Answers are compared with fixed ids or with
 * those of a newly built object, so that nothing kept from earlier calls shows through. New
 * channels and favourites come from a tracker and a profile manager installed for each test.
 */
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "features/live/live_channel_model.h"
#include "features/live/live_filter.h"
#include "support/fake_scheduler.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

LiveChannel filterKanal(qint64 id, const QString &name, std::optional<QString> kategorie)
{
    return LiveChannel(
        {.streamId = id, .name = name, .url = u"http://127.0.0.1:9/%1"_s.arg(id), .categoryId = kategorie});
}

QList<qint64> ids(const QList<LiveChannel> &channels)
{
    QList<qint64> out;
    for (const LiveChannel &c : channels)
        out.append(c.streamId());
    return out;
}

// Lists the channel each row shows, which for a bundle is its best variant. The other variants are
// not seen here, so a test that cares about them reads the bundle.
QList<qint64> ids(const LiveRowList &rows)
{
    QList<qint64> out;
    for (const LiveRow &r : rows)
        out.append(r.channel.streamId());
    return out;
}

// A tracker whose set the tests fill directly. The set is read at each call, so a change to neu
// takes effect without a new install.
class FilterNeueSender final : public NewItemsTracker
{
public:
    bool istSenderNeu(qint64 streamId) const override { return neu.contains(streamId); }
    QSet<qint64> neu;
};

class LiveFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The code under test reaches both objects through installed pointers, which TearDown
        // clears because the objects die with the fixture.
        Seam<NewItemsTracker>::install(&m_tracker);
        ProfileManager::install(&m_profiles);
    }
    void TearDown() override
    {
        Seam<NewItemsTracker>::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // The starting point that the cases change: one hidden category, one adult category and three
    // favourites, of which 3 is adult by name and 4 by category.
    LiveFilter basis() const
    {
        LiveFilter f;
        f.hidden = {u"hid"_s};
        f.adultCategoryIds = {u"adult"_s};
        f.favoriten = {1, 3, 4};
        return f;
    }

    // An ordinary channel, an adult name, an adult category, one without category and one of a hidden category.
    const QList<LiveChannel> m_plain{
        filterKanal(1, u"Das Erste HD"_s, u"de"_s), filterKanal(2, u"ZDF"_s, u"de"_s),
        filterKanal(3, u"Hot XXX"_s, u"de"_s),      filterKanal(4, u"Night"_s, u"adult"_s),
        filterKanal(5, u"Kika"_s, std::nullopt),    filterKanal(6, u"Hidden One"_s, u"hid"_s)};
    FilterNeueSender m_tracker;
    test::FakeScheduler m_scheduler;
    ProfileManager m_profiles{m_scheduler.clock, m_scheduler};
};

// Runs each case through applyFilters() and through a new LiveRows in plain mode, and both must
// give the same ids. The favourites views leave the category out: the ab18 case chooses de and
// still shows 4, whose category is adult. An unset kidsAllowed means no limit, while an empty set
// lets nothing through.
TEST_F(LiveFilterTest, PlainModeFiltersInItsOrder)
{
    m_tracker.neu = {2, 5};
    struct Fall
    {
        const char *name;
        std::function<void(LiveFilter &)> setzen;
        QList<qint64> erwartet;
    };
    const QList<Fall> faelle{
        {"the all view drops hidden categories only", [](LiveFilter &) {}, {1, 2, 3, 4, 5}},
        {"a chosen hidden category shows", [](LiveFilter &f) { f.kategorie = u"hid"_s; }, {6}},
        {"a favourites view keeps hidden ones",
         [](LiveFilter &f) {
             f.favoriten << 6;
             f.favArt = FavArt::normal;
         },
         {1, 6}},
        {"adult favourites by name or category",
         [](LiveFilter &f) {
             f.kategorie = u"de"_s;
             f.favArt = FavArt::ab18;
         },
         {3, 4}},
        {"query ignores case", [](LiveFilter &f) { f.query = u"ERSTE"_s; }, {1}},
        {"kids keep allowed categories, drop adult names and channels without category",
         [](LiveFilter &f) { f.kidsAllowed = QSet<QString>{u"de"_s}; },
         {1, 2}},
        {"an empty kids set shows nothing", [](LiveFilter &f) { f.kidsAllowed = QSet<QString>{}; }, {}},
        {"new channels ask the tracker", [](LiveFilter &f) { f.kategorie = kNeueSenderId; }, {2, 5}},
    };
    for (const Fall &fall : faelle) {
        LiveFilter f = basis();
        fall.setzen(f);
        EXPECT_EQ(ids(applyFilters(m_plain, f)), fall.erwartet) << fall.name;
        LiveRows rows;
        rows.neu(m_plain);
        EXPECT_EQ(ids(rows.rows(f, false)), fall.erwartet) << fall.name;
    }
}

// Either sign makes a channel adult: XXX in the name is enough with an empty category set, while
// Night counts only through its category. Channel 6 is counted although basis() hides its
// category, since favoriten() is given no hidden set.
TEST_F(LiveFilterTest, FavouriteCountsSeeAllChannelsAndSplitByTheAdultTest)
{
    const QSet<QString> adult{u"adult"_s};
    EXPECT_EQ(ids(favoriten(m_plain, FavArt::normal, {1, 3, 4, 6}, adult)), (QList<qint64>{1, 6}));
    EXPECT_EQ(ids(favoriten(m_plain, FavArt::ab18, {1, 3, 4, 6}, adult)), (QList<qint64>{3, 4}));
    EXPECT_TRUE(istAb18(m_plain[2], {}));
    EXPECT_FALSE(istAb18(m_plain[3], {}));
    EXPECT_TRUE(istAb18(m_plain[3], adult));
}

// The list forms three bundles: Sport with three variants, Kino with two, and News. A match on any
// variant brings the bundle, shown by its best: category x holds only 12 and shows 11. The kids'
// rule cuts variants before the grouping instead: with only x allowed, 12 is left alone and shown
// itself.
TEST_F(LiveFilterTest, BundleModeMatchesAnyVariantAndShowsTheBest)
{
    const QList<LiveChannel> channels{filterKanal(10, u"Sport HD"_s, u"s"_s),  filterKanal(11, u"Sport FHD"_s, u"s"_s),
                                      filterKanal(12, u"Sport SD"_s, u"x"_s),  filterKanal(13, u"News"_s, u"n"_s),
                                      filterKanal(14, u"Kino 4K"_s, u"hid"_s), filterKanal(15, u"Kino HD"_s, u"n"_s)};
    m_tracker.neu = {12};
    struct Fall
    {
        const char *name;
        std::function<void(LiveFilter &)> setzen;
        QList<qint64> erwartet;
    };
    const QList<Fall> faelle{
        {"all view: the best variant, a bundle with a hidden variant loses only that variant",
         [](LiveFilter &) {},
         {11, 13, 15}},
        {"a category of any variant", [](LiveFilter &f) { f.kategorie = u"x"_s; }, {11}},
        {"a chosen hidden category groups again with all variants",
         [](LiveFilter &f) { f.kategorie = u"hid"_s; },
         {14}},
        {"query on the clean name", [](LiveFilter &f) { f.query = u"sport"_s; }, {11}},
        {"query on a variant's own name", [](LiveFilter &f) { f.query = u"sport sd"_s; }, {11}},
        {"favourite by any variant",
         [](LiveFilter &f) {
             f.favoriten = {12};
             f.favArt = FavArt::normal;
         },
         {11}},
        {"new by any variant", [](LiveFilter &f) { f.kategorie = kNeueSenderId; }, {11}},
        {"kids: only allowed variants group", [](LiveFilter &f) { f.kidsAllowed = QSet<QString>{u"x"_s}; }, {12}},
        {"a category and a query, the best variant from a hidden category",
         [](LiveFilter &f) {
             f.kategorie = u"n"_s;
             f.query = u"kino"_s;
         },
         {14}},
    };
    LiveRows rows;
    rows.neu(channels);
    // Grouped ahead on a worker with the keys of the list's variants index, as a long list is.
    const auto vorab = [this](const QList<LiveChannel> &geladen) {
        auto out = std::make_unique<LiveRows>();
        out->neu(geladen);
        QFuture<LiveRows::Vorarbeit> gruppen = out->vorbereiten(basis(), QualityVariants::baseKeys(geladen));
        gruppen.waitForFinished();
        return std::pair{std::move(out), gruppen.result()};
    };
    auto [gruppiert, gruppen] = vorab(channels);
    gruppiert->uebernehmen(gruppen);
    // Groupings of an earlier load are not taken over.
    auto [spaeter, alt] = vorab(m_plain);
    spaeter->neu(channels);
    // These groups belong to m_plain with the ids 1 to 6, while the list now holds 10 to 15; had
    // they been adopted, the cases below would show wrong ids.
    spaeter->uebernehmen(alt);
    // Without hidden categories the two base sets are one.
    LiveFilter offen = basis();
    offen.hidden.clear();
    LiveRows offenGruppiert;
    offenGruppiert.neu(channels);
    QFuture<LiveRows::Vorarbeit> offenGruppen = offenGruppiert.vorbereiten(offen, QualityVariants::baseKeys(channels));
    offenGruppiert.uebernehmen(offenGruppen.takeResult());
    LiveRows offenFrisch;
    offenFrisch.neu(channels);
    int vorabGemacht = 0;
    for (const Fall &fall : faelle) {
        LiveFilter f = basis();
        fall.setzen(f);
        const LiveRowList shown = rows.rows(f, true);
        EXPECT_EQ(ids(shown), fall.erwartet) << fall.name;
        EXPECT_EQ(ids(gruppiert->rows(f, true)), fall.erwartet) << fall.name << ", grouped ahead";
        EXPECT_EQ(ids(spaeter->rows(f, true)), fall.erwartet) << fall.name << ", after a later load";
        // A view of one category or of the favourites made before the load is grouped: the same rows with the same
        // variants, and the load's data stays as it was.
        if (LiveRows::vorabMoeglich(f)) {
            // Four of the nine cases qualify: category x, category hid, the favourites, and
            // category n with a query. The count keeps this branch from being skipped unnoticed
            // should vorabMoeglich() start to answer false.
            ++vorabGemacht;
            // A job in three steps: vorab() sets it up, rechnen() computes it, and annehmen()
            // takes the moved job back and gives the rows. The next case asks the same rows object
            // again, so a disturbed load would show there.
            LiveRows::Auftrag auftrag = rows.vorab(f, QualityVariants::baseKeys(channels));
            auftrag.rechnen();
            const LiveRowList voraus = rows.annehmen(std::move(auftrag));
            ASSERT_EQ(ids(voraus), fall.erwartet) << fall.name << ", made ahead";
            // Equal ids only prove the same best variant, so the full variant lists are compared
            // as well.
            for (qsizetype i = 0; i < voraus.size(); ++i)
                EXPECT_EQ(ids(voraus[i].bundle->variants), ids(shown[i].bundle->variants)) << fall.name;
        }
        // From here fall.erwartet no longer holds: with nothing hidden, the all view shows Kino as
        // 14 instead of 15. An object that was never grouped ahead gives the measure instead.
        f.hidden.clear();
        EXPECT_EQ(ids(offenGruppiert.rows(f, true)), ids(offenFrisch.rows(f, true)))
            << fall.name << ", grouped ahead without hidden categories";
        EXPECT_EQ(ids(offenGruppiert.rows(f, false)), ids(offenFrisch.rows(f, false)))
            << fall.name << ", plain rows after grouping ahead";
        for (const LiveRow &row : shown)
            ASSERT_TRUE(row.bundle && row.bundle->variants.first().streamId() == row.channel.streamId()) << fall.name;
    }
    EXPECT_EQ(vorabGemacht, 4) << "the all view, a query alone and the new channels' view wait for the grouping";
    // The hidden step cut "Kino 4K" off its bundle in the all view; a chosen category shows both again.
    LiveFilter f = basis();
    // Kino HD brings its bundle in through category n; the hidden Kino 4K rejoins it and, as the
    // best variant, is the one shown.
    f.kategorie = u"n"_s;
    const LiveRowList kino = rows.rows(f, true);
    ASSERT_EQ(ids(kino), (QList<qint64>{13, 14}));
    EXPECT_EQ(kino[1].bundle->variants.size(), 2);
}

TEST_F(LiveFilterTest, ALongListGroupsEveryChannelInItsPlace)
{
    // Long enough to be grouped in pieces on several threads; no name is a quality mark such as "Sender 720".
    QList<LiveChannel> channels;
    // Each number ends in 1, so id 72 gives Sender 721, and each channel stays a bundle of its
    // own. Every third id falls into at, the others into de.
    for (qint64 id = 1; id <= 20'000; ++id)
        channels.append(filterKanal(id, u"Sender %1"_s.arg(id * 10 + 1), id % 3 ? u"de"_s : u"at"_s));
    const TextReihe keys = QualityVariants::baseKeys(channels);
    // The grouping is a task of the pool that spreads its own pieces over it: on a pool of one or two threads (a TV
    // box) as well.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int vorher = pool->maxThreadCount();
    // A failed ASSERT leaves the test at once; the guard still gives the process-wide pool its old
    // size back for later tests.
    const auto zurueck = qScopeGuard([&] { pool->setMaxThreadCount(vorher); });
    for (const int threads : {1, 2, vorher}) {
        SCOPED_TRACE(threads);
        pool->setMaxThreadCount(threads);
        LiveRows rows;
        rows.neu(channels);
        QFuture<LiveRows::Vorarbeit> gruppen = rows.vorbereiten(basis(), keys);
        // takeResult() waits for the task, so with one thread the test would hang here if the task
        // held that thread while waiting for pieces queued behind it.
        rows.uebernehmen(gruppen.takeResult());
        LiveFilter f = basis();
        const LiveRowList alle = rows.rows(f, true);
        ASSERT_EQ(alle.size(), 20'000);
        // Samples 21 of the 20,000 rows; ids start at 1, so row 997 must show id 998.
        for (qsizetype i = 0; i < alle.size(); i += 997)
            ASSERT_EQ(alle[i].channel.streamId(), i + 1) << i;
        f.query = u"SENDER 199991"_s;
        EXPECT_EQ(ids(rows.rows(f, true)), (QList<qint64>{19'999}));
        // A category's bundles, found in every piece, in their order.
        f.query.clear();
        f.kategorie = u"at"_s;
        const LiveRowList at = rows.rows(f, true);
        // Integer division gives 6,666 rows, with the ids 3, 6, 9 and so on up to 19,998.
        ASSERT_EQ(at.size(), 20'000 / 3);
        for (qsizetype i = 0; i < at.size(); ++i)
            ASSERT_EQ(at[i].channel.streamId(), 3 * (i + 1)) << i;
        // Made ahead of the grouping, from every piece of the list.
        LiveRows::Auftrag voraus = rows.vorab(f, keys);
        voraus.rechnen();
        EXPECT_EQ(ids(rows.annehmen(std::move(voraus))), ids(at));
    }
}

// The names a query is looked for in lie side by side in one text: a query never matches across two of them.
TEST_F(LiveFilterTest, AQueryMatchesWithinOneNameOnly)
{
    // The order sets the traps: Alpha before Beta would give "ab" across the seam, and Gamma HD
    // before Alpha would give "da". Sorting this list would take the point out of the test.
    const QList<LiveChannel> channels{filterKanal(42, u"Gamma HD"_s, u"a"_s), filterKanal(40, u"Alpha"_s, u"a"_s),
                                      filterKanal(41, u"Beta"_s, u"a"_s)};
    struct Fall
    {
        QString query;
        QList<qint64> erwartet;
    };
    // "a" first, so that "ab" narrows its rows as typing on does.
    const Fall faelle[] = {{u"a"_s, {42, 40, 41}}, {u"ab"_s, {}}, {u"da"_s, {}}, {u"alpha"_s, {40}}};
    for (const bool buendel : {false, true}) {
        LiveRows rows;
        rows.neu(channels);
        for (const Fall &fall : faelle) {
            LiveFilter f = basis();
            f.query = fall.query;
            EXPECT_EQ(ids(rows.rows(f, buendel)), fall.erwartet) << fall.query.toStdString() << buendel;
        }
    }
}

TEST_F(LiveFilterTest, AQueryFindsNamesOfEveryScriptAndTheCleanNameAcrossAMarker)
{
    // Names of one byte per character and names beyond it side by side, an odd length before a wide one; a marker
    // within a name, whose clean name only holds the words around it.
    const QList<LiveChannel> channels{
        filterKanal(1, u"Café Ölfeld"_s, u"a"_s),     filterKanal(2, u"ZDFneo"_s, u"a"_s),
        filterKanal(3, u"Первый канал HD"_s, u"a"_s), filterKanal(4, u"Первый канал FHD"_s, u"a"_s),
        filterKanal(5, u"\u00B5TV"_s, u"a"_s),        filterKanal(6, u"Sport HD Eins"_s, u"a"_s)};
    struct Fall
    {
        QString query;
        QList<qint64> plain;
        QList<qint64> gebuendelt;
    };
    // The two result lists differ where bundling matters: 3 and 4 share a bundle shown as 4, and
    // "sport eins" is found only through the clean name, since the channel's own name has HD in
    // between. "hd eins" is found through the own name in both modes.
    const Fall faelle[] = {
        {u"CAFÉ ö"_s, {1}, {1}},
        {u"zdf"_s, {2}, {2}},
        {u"ПЕРВЫЙ"_s, {3, 4}, {4}},
        {u"канал f"_s, {4}, {4}},
        // The micro sign folds to the Greek letter, beyond one byte.
        {u"\u03BCtv"_s, {5}, {5}},
        {u"\u03A9"_s, {}, {}},
        {u"sport eins"_s, {}, {6}},
        {u"hd eins"_s, {6}, {6}},
    };
    for (const bool buendel : {false, true}) {
        LiveRows rows;
        rows.neu(channels);
        for (const Fall &fall : faelle) {
            LiveFilter f = basis();
            f.query = fall.query;
            EXPECT_EQ(ids(rows.rows(f, buendel)), buendel ? fall.gebuendelt : fall.plain)
                << fall.query.toStdString() << buendel;
        }
    }
}

// Walks one LiveRows through a chain of filters, each changed from the one before, and compares
// every answer with that of a new object. Rows narrowed by an earlier step must not linger: after
// "dai", which leaves only Daily News, the shorter "d" has to bring ZDF back.
TEST_F(LiveFilterTest, AStarOutsideAFavouritesViewAndTypingOnAnswerAsAFreshComputationWould)
{
    const QList<LiveChannel> channels =
        m_plain + QList<LiveChannel>{filterKanal(7, u"ZDF HD"_s, u"de"_s), filterKanal(8, u"Daily News"_s, u"de"_s)};
    for (const bool buendel : {false, true}) {
        LiveRows rows;
        rows.neu(channels);
        const auto frisch = [&](const LiveFilter &f) {
            LiveRows neu;
            neu.neu(channels);
            return ids(neu.rows(f, buendel));
        };
        LiveFilter f = basis();
        const QList<LiveFilter> folge = [&] {
            QList<LiveFilter> out;
            // Changes f in place and stores a copy, so the changes add up: the last step sets the
            // category while the query "d" still holds.
            const auto dazu = [&](auto &&aendern) {
                aendern(f);
                out.append(f);
            };
            dazu([](LiveFilter &) {});
            dazu([](LiveFilter &x) { x.favoriten.insert(2); });     // a star in the all view
            dazu([](LiveFilter &x) { x.favArt = FavArt::normal; }); // the favourites view sees it
            dazu([](LiveFilter &x) { x.favoriten.remove(2); });     // and its removal
            dazu([](LiveFilter &x) { x.favArt.reset(); });
            dazu([](LiveFilter &x) { x.query = u"d"_s; });
            dazu([](LiveFilter &x) { x.query = u"da"_s; }); // typing on narrows
            dazu([](LiveFilter &x) { x.query = u"dai"_s; });
            dazu([](LiveFilter &x) { x.query = u"d"_s; }); // a shorter query widens again
            dazu([](LiveFilter &x) { x.kategorie = u"de"_s; });
            return out;
        }();
        for (qsizetype i = 0; i < folge.size(); ++i)
            EXPECT_EQ(ids(rows.rows(folge[i], buendel)), frisch(folge[i]))
                << "step " << i << (buendel ? " bundled" : "");
    }

    // The new channels' view follows the tracker, which changes by itself.
    LiveRows rows;
    rows.neu(m_plain);
    LiveFilter f = basis();
    f.kategorie = kNeueSenderId;
    EXPECT_TRUE(rows.rows(f, false).isEmpty());
    // The filter is the same in both calls, so an answer kept for an equal filter would still be
    // empty here.
    m_tracker.neu = {2};
    EXPECT_EQ(ids(rows.rows(f, false)), QList<qint64>{2});
}

TEST_F(LiveFilterTest, TheModelShowsPositionsSummariesAndTheFavouriteState)
{
    const QList<LiveChannel> channels{filterKanal(20, u"Arte HD"_s, u"a"_s), filterKanal(21, u"Arte FHD"_s, u"a"_s),
                                      filterKanal(22, u"Phoenix"_s, u"a"_s), filterKanal(23, u"7HD"_s, u"a"_s)};
    LiveRows rows;
    rows.neu(channels);
    LiveFilter f;
    f.kategorie = u"a"_s;
    LiveChannelModel model;
    model.setRows(rows.rows(f, true));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0).data().toString(), u"Arte"_s);
    EXPECT_EQ(model.index(0).data(LiveChannelModel::QualitaetRolle).toString(), u"FHD · HD"_s);
    EXPECT_EQ(model.index(1).data(LiveChannelModel::QualitaetRolle).toString(), QString()) << "a bundle of one";
    EXPECT_EQ(model.index(1).data(LiveChannelModel::PositionRolle).toInt(), 2) << "rows of the view, not ids";
    EXPECT_EQ(model.index(2).data().toString(), u"7HD"_s) << "a name of a digit and a marker stays whole";

    m_profiles.toggleFavorite(20);
    EXPECT_TRUE(model.index(0).data(LiveChannelModel::FavoritRolle).toBool()) << "any variant makes the bundle one";
    // Channel 20 belongs to the bundle but is not the one the row shows, so the preview mark stays
    // off, although the same channel was enough for the favourite mark.
    model.setVorschau(20, true);
    EXPECT_FALSE(model.index(0).data(LiveChannelModel::VorschauRolle).toBool()) << "the row shows the best variant";
    model.setVorschau(21, true);
    EXPECT_TRUE(model.index(0).data(LiveChannelModel::VorschauRolle).toBool());
    model.setVorschau(21, false);
    EXPECT_FALSE(model.index(0).data(LiveChannelModel::VorschauRolle).toBool());
}

TEST_F(LiveFilterTest, TheStarEmptiesAWholeBundleAndThenAddsOnlyTheBest)
{
    const ChannelBundle bundle{
        {filterKanal(31, u"Sat HD"_s, {}), filterKanal(32, u"Sat SD"_s, {}), filterKanal(33, u"Sat RAW"_s, {})}};
    m_profiles.toggleFavorite(31);
    m_profiles.toggleFavorite(33);
    // Two of the three variants are favourites and one call clears both. Flipping each variant
    // instead would leave 32 behind.
    toggleBundleFavorite(bundle.variants.first(), bundle);
    EXPECT_TRUE(m_profiles.favoritesFor().isEmpty());
    toggleBundleFavorite(bundle.variants.first(), bundle);
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{31}));
    toggleBundleFavorite(bundle.variants[1], std::nullopt);
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{31, 32})) << "plain mode toggles the row's channel";
}

} // namespace
