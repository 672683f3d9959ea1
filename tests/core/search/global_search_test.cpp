/*
 * Checks the search across live channels, films, series, private media and recordings: what
 * matches, in which order, and what a child may see. The fakes install themselves as the
 * process-wide profile, rating, library and recording services, while Catalogue supplies the
 * provider lists and counts the requests for them. A test fills these objects, calls find, which
 * waits for the asynchronous result, and compares titles, subtitles and payloads. Lists are kept
 * by GlobalSearch between searches, so a test that changes the catalogue has to call forget() or
 * move the settings revision before the change shows.
 */
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "core/metadata/fsk_cache.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/recording_service.h"
#include "core/search/folded_names.h"
#include "core/search/global_search.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Installs itself for as long as it lives. active() returns a copy of the public profile, so a
// change made in a test takes effect at the next call.
class FakeProfiles : public ProfileManager
{
public:
    FakeProfiles() { ProfileManager::install(this); }
    ~FakeProfiles() override { ProfileManager::install(nullptr); }
    Profile active() const override { return profile; }
    Profile profile{QStringLiteral("p1"), QStringLiteral("Eltern"), false, {}, 0};
};

class FakeFsk : public FskCache
{
public:
    FakeFsk() { FskCache::install(this); }
    ~FakeFsk() override { FskCache::install(nullptr); }
    std::optional<int> lookup(const QString &key) const override
    {
        // An absent key must give nullopt. QHash::value() would return 0 for it, and an unrated
        // item would then look like one that is free for all ages.
        return ratings.contains(key) ? std::optional<int>(ratings.value(key)) : std::nullopt;
    }
    QHash<QString, int> ratings;
};

MediaEntry mediaEntry(const QString &name, const QString &folder = {}, const QString &file = {})
{
    MediaEntry entry;
    entry.name = name;
    entry.folder = folder;
    // Without a file name the member keeps its default, as for an entry that has no local file.
    if (!file.isEmpty())
        entry.file = file;
    return entry;
}

// A video category with one local folder, or none.
PrivateCategory category(const QString &id, const QString &name, const QString &folder = {})
{
    PrivateCategory out{id, name, PrivateKind::video, false, {}};
    // A category without a folder gets no source, which leaves the search nothing to scan in it.
    if (!folder.isEmpty())
        out.sources.append(LibrarySource(id + u"-1"_s, SourceType::local, folder));
    return out;
}

// One object plays both the list of categories and the scanner, since a search first asks for the
// visible categories and then scans them. Both roles are installed and withdrawn together.
class FakeLibrary : public PrivateLibrary, public LibraryScanner
{
public:
    FakeLibrary()
    {
        PrivateLibrary::install(this);
        LibraryScanner::install(this);
    }
    ~FakeLibrary() override
    {
        PrivateLibrary::install(nullptr);
        LibraryScanner::install(nullptr);
    }
    QList<PrivateCategory> visible(bool kids) const override
    {
        // Records the argument for the test. The function is const in the interface, so the member
        // has to be mutable.
        askedKids = kids;
        return categories;
    }
    QCoro::Task<std::optional<CategoryScan>> scanCategory(PrivateCategory category) override
    {
        // Counted before the lookup, so failed scans are included. A category missing from entries
        // is a failed scan, whereas one with an empty list would be a successful scan without
        // results.
        ++scans;
        if (!entries.contains(category.id))
            co_return std::nullopt;
        co_return CategoryScan{entries.value(category.id)};
    }
    QList<PrivateCategory> categories;
    QHash<QString, QList<MediaEntry>> entries;
    mutable bool askedKids = false;
    int scans = 0;
};

class FakeRecordings : public RecordingService
{
public:
    FakeRecordings() { RecordingService::install(this); }
    ~FakeRecordings() override { RecordingService::install(nullptr); }
    QCoro::Task<QString> recordingsDirectory() override
    {
        auto copy = folder;
        co_return copy;
    }
    QCoro::Task<std::optional<QString>> ownerOf(QString file) override
    {
        // Owners are keyed by the bare file name, so files of the same name in two folders would
        // share an owner. A name that is not listed has no known owner.
        const QString name = QFileInfo(file).fileName();
        co_return owners.contains(name) ? std::optional<QString>(owners.value(name)) : std::nullopt;
    }
    QString folder;
    QHash<QString, QString> owners;
};

using Hits = QList<SearchHit>;

QStringList titles(const ProviderResult<Hits> &result)
{
    QStringList out;
    for (const SearchHit &hit : result.value)
        out.append(hit.title);
    return out;
}

/// A catalogue whose requests are counted and can be made to fail.
struct Catalogue
{
    QList<LiveChannel> live;
    QList<SeriesItem> series;
    QList<VodItem> films;
    QHash<QString, QList<VodCategory>> categories;
    bool failLive = false;
    bool failCategories = false;
    int liveRequests = 0;
    int seriesRequests = 0;
    int filmRequests = 0;
    int categoryRequests = 0;

    // The lambdas hold a pointer to this object and read its fields when they are called. Later
    // changes to the lists and flags are therefore seen by the next request, and the object must
    // neither move nor die while the search uses them.
    GlobalSearch::Sources sources()
    {
        GlobalSearch::Sources out;
        out.liveStreams = [this]() -> QCoro::Task<ProviderResult<QList<LiveChannel>>> {
            // The counter rises before the failure is checked, so a refused request counts as
            // well; the test of failing lists relies on that.
            ++liveRequests;
            if (failLive)
                co_return ProviderResult<QList<LiveChannel>>::failed({QStringLiteral("kaputt")});
            co_return ProviderResult<QList<LiveChannel>>{live};
        };
        out.series = [this]() -> QCoro::Task<ProviderResult<QList<SeriesItem>>> {
            ++seriesRequests;
            co_return ProviderResult<QList<SeriesItem>>{series};
        };
        out.films = [this]() -> QCoro::Task<ProviderResult<QList<VodItem>>> {
            ++filmRequests;
            co_return ProviderResult<QList<VodItem>>{films};
        };
        out.categories = [this](QString kind) -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
            ++categoryRequests;
            if (failCategories)
                co_return ProviderResult<QList<VodCategory>>::failed({QStringLiteral("kaputt")});
            // A kind without an entry gives an empty list and no error, so its hits simply carry
            // no category name.
            co_return ProviderResult<QList<VodCategory>>{categories.value(kind)};
        };
        return out;
    }
};

// The id is part of both addresses, which lets a test tell from an image alone which channel was
// hit. The default category c1 is the one that the fixture names Nachrichten.
LiveChannel channel(qint64 id, const QString &name, std::optional<QString> category = QStringLiteral("c1"))
{
    return LiveChannel(LiveChannel::Fields{id, name, QStringLiteral("http://x/%1.ts").arg(id),
                                           QStringLiteral("http://x/%1.png").arg(id), std::move(category)});
}

VodItem film(qint64 id, const QString &name, std::optional<QString> category, bool adult = false)
{
    VodItem::Fields fields;
    fields.streamId = id;
    fields.title = name;
    fields.icon = QStringLiteral("http://x/f%1.jpg").arg(id);
    fields.categoryId = std::move(category);
    fields.adult = adult;
    return VodItem(fields);
}

SeriesItem serie(qint64 id, const QString &name, std::optional<QString> category)
{
    SeriesItem::Fields fields;
    fields.seriesId = id;
    fields.title = name;
    fields.categoryId = std::move(category);
    return SeriesItem(fields);
}

ProviderResult<Hits> find(GlobalSearch &search, SearchArea area, const QString &text)
{
    // Runs the event loop until the search has finished, so a test can treat it like an ordinary
    // call.
    return QCoro::waitFor(search.search(area, text));
}

// Members are built from top to bottom and destroyed in reverse. The temporary root therefore
// exists before the services and outlasts them, and m_catalogue outlasts m_search, which calls
// back into it.
class GlobalSearchTest : public ::testing::Test
{
protected:
    GlobalSearchTest()
    {
        m_catalogue.categories.insert(QStringLiteral("live"),
                                      {VodCategory{QStringLiteral("c1"), QStringLiteral("Nachrichten")}});
        // Loads the order and the hidden categories of p1, the id of the fake profile. It runs
        // after the members are built, so the store already works inside the temporary root.
        QCoro::waitFor(CategoryOrderStore::instance().initFor(QStringLiteral("p1")));
    }

    test::TempAppRoot m_root;
    FakeProfiles m_profiles;
    FakeFsk m_fsk;
    FakeLibrary m_library;
    FakeRecordings m_recordings;
    Catalogue m_catalogue;
    GlobalSearch m_search{m_catalogue.sources()};
};

TEST_F(GlobalSearchTest, ATextShorterThanTwoCharactersAsksNobody)
{
    // Gives the private area a folder it could scan; otherwise a scan count of 0 would say
    // nothing.
    m_library.categories = {category(u"k"_s, u"Filme"_s, u"/a"_s)};
    for (const SearchArea area : {SearchArea::vod, SearchArea::series, SearchArea::live, SearchArea::mediathek,
                                  SearchArea::private_, SearchArea::recordings}) {
        // Surrounding blanks do not count: three characters are typed, but one remains after
        // trimming.
        const ProviderResult<Hits> result = find(m_search, area, QStringLiteral(" a "));
        EXPECT_TRUE(result.ok());
        EXPECT_TRUE(result.value.isEmpty()) << toString(area).toStdString();
    }
    // One character is one, however many code units it takes.
    for (const char *one : {"e\u0301", "\U0001F600", "\U0001F1E9\U0001F1EA", "中", " ß "})
        EXPECT_TRUE(find(m_search, SearchArea::live, QString::fromUtf8(one)).value.isEmpty()) << one;
    EXPECT_EQ(m_catalogue.liveRequests + m_catalogue.seriesRequests + m_catalogue.filmRequests +
                  m_catalogue.categoryRequests + m_library.scans,
              0);
    // Two characters are enough, also in a script where a single one takes one code unit.
    m_catalogue.live = {channel(1, QStringLiteral("中文台"))};
    EXPECT_EQ(titles(find(m_search, SearchArea::live, QStringLiteral("中文"))), QStringList{QStringLiteral("中文台")});
}

TEST_F(GlobalSearchTest, RanksExactThenPrefixThenWordStartThenTheRest)
{
    // The ids follow the order of the names, so News is channel 6. The list is shuffled against
    // the expected order, so returning it as it stands would fail.
    int id = 0;
    for (const char *name : {"Bnews", "Good News Today", "Newsroom", "Sky News", "News 24", "News", "Weather"})
        m_catalogue.live.append(channel(++id, QString::fromUtf8(name)));
    // Blanks are trimmed and case is ignored. News is exact, News 24 and Newsroom begin with the
    // text, Good News Today and Sky News have it at the start of a word, and Bnews has it inside
    // one. Within a rank the folded name decides, so the blank in News 24 sorts before the r of
    // Newsroom.
    const ProviderResult<Hits> result = find(m_search, SearchArea::live, QStringLiteral("  NEWS "));
    EXPECT_EQ(titles(result), QStringList({"News", "News 24", "Newsroom", "Good News Today", "Sky News", "Bnews"}));
    const SearchHit &first = result.value.first();
    EXPECT_EQ(first.area, SearchArea::live);
    EXPECT_EQ(first.subtitle, QStringLiteral("Nachrichten"));
    EXPECT_EQ(first.image(), QStringLiteral("http://x/6.png"));
    EXPECT_EQ(std::get<LiveChannel>(first.payload).streamId(), 6);
}

TEST_F(GlobalSearchTest, MatchesWithoutRegardToCaseInEveryScript)
{
    const struct
    {
        const char *name;
        const char *query;
    } cases[] = {
        {"Первый канал HD", "ПЕРВЫЙ"},
        {"первый канал", "Канал"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
        {"Ελληνική Τηλεόραση", "ΤΗΛΕ"},
        {"قناة الجزيرة", "الجزيرة"},
        {"ÄRZTE IM EINSATZ", "ärzte"},
        {"Ünlü Dizi", "ÜNLÜ"},
        {"東京 テレビ", "テレビ"},
        {"Film 😀 Nacht", "😀 na"},
        // Composed and decomposed accents meet; full case folding spells out "ß" and gives "İ" its plain "i".
        {"Cafe\u0301 Noir", "café"},
        {"Café Noir", "CAFE\u0301"},
        {"İZMİR TV", "izmir"},
        {"Izmir Haber", "İZMİR"},
        {"STRASSE DER HELDEN", "straße"},
        {"Die Straße", "STRASSE"},
    };
    for (const auto &c : cases) {
        // The second channel matches none of the queries and shows that the search filters at all.
        m_catalogue.live = {channel(1, QString::fromUtf8(c.name)), channel(2, QStringLiteral("Sonstiges"))};
        // The channel list of the previous round would otherwise be reused, since the settings
        // revision does not change inside the loop.
        m_search.forget();
        EXPECT_EQ(titles(find(m_search, SearchArea::live, QString::fromUtf8(c.query))),
                  QStringList{QString::fromUtf8(c.name)})
            << c.query;
    }
}

TEST_F(GlobalSearchTest, AQueryNeverMatchesAcrossTwoNames)
{
    // In name order cy stands directly before xab. If the folded names were searched as one joined
    // text, yx would match at the seam, and with a null character as separator the first query
    // would match too.
    m_catalogue.live = {channel(1, QStringLiteral("Xab")), channel(2, QStringLiteral("cY"))};
    EXPECT_TRUE(find(m_search, SearchArea::live, QStringLiteral("y") + QChar(0) + QStringLiteral("x")).value.isEmpty());
    EXPECT_TRUE(find(m_search, SearchArea::live, QStringLiteral("yx")).value.isEmpty());
    EXPECT_EQ(titles(find(m_search, SearchArea::live, QStringLiteral("AB"))), QStringList{"Xab"});
}

// A list long enough to be sorted in pieces that are merged: the hits stand exactly as one sort of the whole list
// orders them, by rank, then folded name, equal names (here differing in case only) in list order.
TEST_F(GlobalSearchTest, ALongListIsOrderedAsOneSortOfTheWholeList)
{
    const QStringList words = {u"Die"_s,   u"NACHT"_s, u"nacht"_s, u"der"_s, u"Sterne"_s, u"Stern"_s,
                               u"Stadt"_s, u"am"_s,    u"a"_s,     u"See"_s, u"Nächte"_s, u"Ночь"_s};
    // The fixed seed makes the list the same in every run, so a failure can be repeated.
    QRandomGenerator random(5);
    // A name has one to five words out of twelve, so among 40,000 films many names are equal after
    // folding. The categories v0 to v6 are neither hidden nor named and do not affect the result.
    for (int i = 0; i < 40'000; ++i) {
        QStringList name;
        const int count = 1 + int(random.bounded(5));
        for (int w = 0; w < count; ++w)
            name.append(words[random.bounded(int(words.size()))]);
        m_catalogue.films.append(film(i + 1, name.join(u' '), QStringLiteral("v%1").arg(i % 7)));
    }
    for (const QString &typed : {u"na"_s, u"ST"_s, u"Am"_s}) {
        SCOPED_TRACE(typed.toStdString());
        // The expectation uses the same fold and rank functions as the search. What is tested here
        // is the order and completeness of the hits, not the folding itself.
        const QString query = FoldedNames::fold(typed);
        struct Expected
        {
            int rank;
            QString folded;
            qint64 id;
        };
        std::vector<Expected> expected;
        for (const VodItem &item : std::as_const(m_catalogue.films)) {
            QString folded = FoldedNames::fold(item.title());
            // The rank is computed before folded is moved away: inside braces the initialisers are
            // evaluated from left to right, so the order of the fields matters here.
            if (folded.contains(query))
                expected.push_back({FoldedNames::rank(folded, query), std::move(folded), item.streamId()});
        }
        // A stable sort leaves equal rank and equal name in list order. With a plain sort the
        // place of NACHT and nacht would be open and the expectation itself could vary.
        std::stable_sort(expected.begin(), expected.end(), [](const Expected &a, const Expected &b) {
            return a.rank != b.rank ? a.rank < b.rank : a.folded < b.folded;
        });
        QList<qint64> expectedIds;
        for (const Expected &hit : expected)
            expectedIds.append(hit.id);
        const ProviderResult<Hits> result = find(m_search, SearchArea::vod, typed);
        // Ids are compared instead of titles, because many titles occur more than once and a swap
        // among them would go unnoticed.
        QList<qint64> ids;
        for (const SearchHit &hit : result.value)
            ids.append(std::get<VodItem>(hit.payload).streamId());
        // Makes sure the typed text gives a long result; with a handful of hits the merging of
        // pieces would hardly be exercised.
        ASSERT_GT(expectedIds.size(), 1000);
        EXPECT_EQ(ids, expectedIds);
    }
}

TEST_F(GlobalSearchTest, LeavesOutHiddenCategoriesAndNamesUnknownOnesNot)
{
    m_catalogue.films = {film(1, QStringLiteral("Krimi Eins"), QStringLiteral("v1")),
                         film(2, QStringLiteral("Krimi Zwei"), QStringLiteral("v2")),
                         film(3, QStringLiteral("Krimi Drei"), std::nullopt)};
    // v1 alone has a name. v2 is hidden in the next line, and the third film has no category, so
    // it can neither be hidden nor get a subtitle.
    m_catalogue.categories.insert(QStringLiteral("vod"), {VodCategory{QStringLiteral("v1"), QStringLiteral("Krimis")}});
    QCoro::waitFor(CategoryOrderStore::instance().setHidden(QStringLiteral("vod"), QStringLiteral("v2"), true));
    const ProviderResult<Hits> result = find(m_search, SearchArea::vod, QStringLiteral("krimi"));
    EXPECT_EQ(titles(result), QStringList({"Krimi Drei", "Krimi Eins"}));
    EXPECT_EQ(result.value[0].subtitle, std::nullopt);
    EXPECT_EQ(result.value[1].subtitle, QStringLiteral("Krimis"));
    EXPECT_EQ(result.value[1].image(), QStringLiteral("http://x/f1.jpg"));
}

TEST_F(GlobalSearchTest, AChildSeesOnlyAllowedRatedAndHarmlessItems)
{
    // A reference into the fake, so the changes made further down reach the searches that follow.
    Profile &kid = m_profiles.profile;
    kid.isKids = true;
    kid.maxFsk = 12;
    kid.allowed.insert(QStringLiteral("series"), {QStringLiteral("s1")});
    m_catalogue.live = {channel(1, QStringLiteral("Kinder TV"))};
    // Each film stands for one rule: 1 is allowed, 2 is rated above the limit of 12, 3 has no
    // rating, 4 has the rating -1, 5 is marked as adult despite its rating of 0, and 6 has no
    // category.
    m_catalogue.films = {film(1, QStringLiteral("Kino Frei"), QStringLiteral("v1")),
                         film(2, QStringLiteral("Kino Ab 16"), QStringLiteral("v2")),
                         film(3, QStringLiteral("Kino Ohne Alter"), QStringLiteral("v1")),
                         film(4, QStringLiteral("Kino Nie Gefunden"), QStringLiteral("v1")),
                         film(5, QStringLiteral("Kino Erwachsen"), QStringLiteral("v1"), true),
                         film(6, QStringLiteral("Kino Ohne Kategorie"), std::nullopt)};
    // Ratings are keyed by m and the film's id or by s and the series' id. Film 6 is rated 12,
    // equal to the limit, and is still shown, so the limit is inclusive.
    m_fsk.ratings = {{"m1", 0}, {"m2", 16}, {"m4", -1}, {"m5", 0}, {"m6", 12}};
    // All four series get the rating 6, so the rating excludes none of them. The second fails by
    // the XXX in its name, the third by a category that is not allowed, and the fourth by having
    // none.
    m_catalogue.series = {serie(1, QStringLiteral("Kinderserie"), QStringLiteral("s1")),
                          serie(2, QStringLiteral("Kinder XXX"), QStringLiteral("s1")),
                          serie(3, QStringLiteral("Kinderfremd"), QStringLiteral("s2")),
                          serie(4, QStringLiteral("Kinder ohne"), std::nullopt)};
    m_fsk.ratings.insert(QStringLiteral("s1"), 6);
    m_fsk.ratings.insert(QStringLiteral("s2"), 6);
    m_fsk.ratings.insert(QStringLiteral("s3"), 6);
    m_fsk.ratings.insert(QStringLiteral("s4"), 6);

    // No allowed live categories: no live channel at all; no allowed film categories: every category.
    EXPECT_TRUE(find(m_search, SearchArea::live, QStringLiteral("kinder")).value.isEmpty());
    EXPECT_EQ(titles(find(m_search, SearchArea::vod, QStringLiteral("kino"))),
              QStringList({"Kino Frei", "Kino Ohne Kategorie"}));
    EXPECT_EQ(titles(find(m_search, SearchArea::series, QStringLiteral("kinder"))), QStringList{"Kinderserie"});

    kid.allowed.insert(QStringLiteral("live"), {QStringLiteral("c1")});
    // With v1 as the sole allowed category, film 6 drops out: an item without a category cannot be
    // on the list. Before, with no film categories set, it was shown.
    kid.allowed.insert(QStringLiteral("vod"), {QStringLiteral("v1")});
    EXPECT_EQ(titles(find(m_search, SearchArea::live, QStringLiteral("kinder"))), QStringList{"Kinder TV"});
    EXPECT_EQ(titles(find(m_search, SearchArea::vod, QStringLiteral("kino"))), QStringList{"Kino Frei"});

    // The search is not told to forget anything, yet the result changes, so the rules for a child
    // are applied to each search and not to the kept lists. All six films and four series come
    // back.
    kid.isKids = false;
    EXPECT_EQ(find(m_search, SearchArea::vod, QStringLiteral("kino")).value.size(), 6);
    EXPECT_EQ(find(m_search, SearchArea::series, QStringLiteral("kinder")).value.size(), 4);
}

TEST_F(GlobalSearchTest, SharesRequestsUntilTheRevisionMovesOrTheAreaIsLeft)
{
    m_catalogue.live = {channel(1, QStringLiteral("Das Erste"))};
    m_catalogue.series = {serie(1, QStringLiteral("Erste Staffel"), QStringLiteral("s1"))};
    // All three searches are started before the first is awaited, so the second live search has to
    // join the list request of the first instead of sending its own.
    auto a = m_search.search(SearchArea::live, QStringLiteral("erste"));
    auto b = m_search.search(SearchArea::live, QStringLiteral("das"));
    auto c = m_search.search(SearchArea::series, QStringLiteral("erste"));
    EXPECT_EQ(QCoro::waitFor(std::move(a)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(b)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(c)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(m_search.allLiveChannels()).size(), 1);
    EXPECT_EQ(m_catalogue.liveRequests, 1);
    EXPECT_EQ(m_catalogue.seriesRequests, 1);
    // One request for the live categories and one for the series categories.
    EXPECT_EQ(m_catalogue.categoryRequests, 2);

    m_catalogue.live.append(channel(2, QStringLiteral("Erste Hilfe")));
    // The new channel would match, but the kept list is still in use, so one hit is the correct
    // answer here.
    EXPECT_EQ(find(m_search, SearchArea::live, QStringLiteral("erste")).value.size(), 1);
    // A changed revision stands for changed settings and makes the kept lists invalid. The second
    // live request then brings both channels.
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    EXPECT_EQ(find(m_search, SearchArea::live, QStringLiteral("erste")).value.size(), 2);
    EXPECT_EQ(m_catalogue.liveRequests, 2);

    // forget() drops the lists as well, and the next series search has to ask again.
    m_search.forget();
    EXPECT_EQ(find(m_search, SearchArea::series, QStringLiteral("erste")).value.size(), 1);
    EXPECT_EQ(m_catalogue.seriesRequests, 2);
}

TEST_F(GlobalSearchTest, AFailingListReachesItsAreaAndIsAskedForAgain)
{
    m_catalogue.failLive = true;
    m_catalogue.failCategories = true;
    m_catalogue.films = {film(1, QStringLiteral("Das Boot"), QStringLiteral("v1"))};
    EXPECT_FALSE(find(m_search, SearchArea::live, QStringLiteral("das")).ok());
    // The plain channel list has no way to report an error and comes back empty. It sends a second
    // request, because the failed first one is not kept.
    EXPECT_TRUE(QCoro::waitFor(m_search.allLiveChannels()).isEmpty());
    // Failed categories cost the subtitle and nothing more: the film is still found and the result
    // still has its value.
    const ProviderResult<Hits> films = find(m_search, SearchArea::vod, QStringLiteral("das"));
    ASSERT_EQ(films.value.size(), 1);
    EXPECT_EQ(films.value[0].subtitle, std::nullopt);

    m_catalogue.failLive = false;
    m_catalogue.live = {channel(1, QStringLiteral("Das Erste"))};
    EXPECT_EQ(titles(find(m_search, SearchArea::live, QStringLiteral("das"))), QStringList{"Das Erste"});
    // Two failed requests and the successful one after them make three.
    EXPECT_EQ(m_catalogue.liveRequests, 3);
}

TEST_F(GlobalSearchTest, ScansThePrivateLibraryEveryTimeAndSkipsAFailingCategory)
{
    // broken has a folder but no entries in the fake, so its scan fails; empty has no folder at
    // all. Both lie between the two good categories, so stopping at a failure would lose Familie.
    m_library.categories = {
        category(u"a"_s, u"Urlaub"_s, u"/u"_s),
        category(u"broken"_s, u"Kaputt"_s, u"/k"_s),
        category(u"empty"_s, u"Leer"_s),
        category(u"b"_s, u"Familie"_s, u"/f"_s),
    };
    m_library.entries.insert(QStringLiteral("a"),
                             {mediaEntry(QStringLiteral("Strand.mp4"), {}, QStringLiteral("/u/Strand.mp4")),
                              mediaEntry(QStringLiteral("Berge.mp4"))});
    m_library.entries.insert(QStringLiteral("b"),
                             {mediaEntry(QStringLiteral("strand 2.mkv"), QStringLiteral("2024/Juli"))});
    const ProviderResult<Hits> result = find(m_search, SearchArea::private_, QStringLiteral("strand"));
    // Both names begin with the text, so the folded name decides: the blank after strand sorts
    // before the dot. The extension stays part of the title here, unlike for recordings.
    EXPECT_EQ(titles(result), QStringList({"strand 2.mkv", "Strand.mp4"}));
    EXPECT_EQ(result.value[0].subtitle, QStringLiteral("Familie · 2024/Juli"));
    EXPECT_EQ(result.value[1].subtitle, QStringLiteral("Urlaub"));
    EXPECT_EQ(std::get<MediaEntry>(result.value[1].payload).file, QStringLiteral("/u/Strand.mp4"));
    // Three scans for a, broken and b; the category without a folder is not scanned. The second
    // search doubles the figure, since nothing from the private library is kept.
    EXPECT_EQ(m_library.scans, 3);
    find(m_search, SearchArea::private_, QStringLiteral("berge"));
    EXPECT_EQ(m_library.scans, 6);
    EXPECT_FALSE(m_library.askedKids);
}

TEST_F(GlobalSearchTest, FindsRecordingsByFolderOrTitleAndShowsAChildOnlyItsOwn)
{
    const QString folder = m_root.root() + QStringLiteral("/aufnahmen");
    // Opening for writing creates an empty file, which is enough because the search looks at names
    // and not at content. A failing ASSERT leaves the lambda, not the test.
    const auto put = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The .meta.json files lie next to recordings and must not appear as hits, although clip is in
    // a matching folder and another begins with the searched text itself.
    for (const char *name :
         {"Tatort/Folge 1.ts", "Tatort/clip.meta.json", "Tatort/.hidden", "Sport/Tatort Spezial.ts",
          "Sport/Fussball.ts", "tatort live.mkv", "tatort live.meta.json", "Ночные новости/Выпуск 2.ts",
          "Ночные новости/Выпуск 1.ts", "Ночные новости/Выпуск 1.meta.json", "Полночь.mkv", "Ночь.ts", "東京の夜.ts"})
        put(folder + QLatin1Char('/') + QString::fromUtf8(name));
    m_recordings.folder = folder;

    // Every thread of the pool is given a holder queued ahead of the listing, so a listing done on the interface
    // thread would show as a ready task while one queued to a worker cannot have finished, however fast the disk is.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Shared ownership keeps the semaphore alive for a holder that is still running after the test
    // body has ended.
    const auto held = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i)
        pool->start([held] { held->acquire(); });
    QCoro::Task<ProviderResult<Hits>> pending = m_search.search(SearchArea::recordings, QStringLiteral("tatort"));
    // EXPECT and not ASSERT: leaving the test here would skip the release and keep the threads of
    // the pool blocked.
    EXPECT_FALSE(pending.isReady()) << "the folder is listed on a worker while the interface thread goes on";
    // One permit for each holder. This has to come before the wait below, which would otherwise
    // never end, because the listing is queued behind the holders.
    held->release(threads);
    const ProviderResult<Hits> result = QCoro::waitFor(std::move(pending));
    ASSERT_TRUE(result.ok());
    // Hits by title come first, here two that begin with the text. The two found through the
    // folder Tatort follow, sorted by their own titles. A name whose only dot is its first
    // character is kept whole instead of losing an extension.
    EXPECT_EQ(titles(result), QStringList({"tatort live", "Tatort Spezial", ".hidden", "Folge 1"}));
    EXPECT_EQ(result.value[0].subtitle, std::nullopt);
    EXPECT_EQ(result.value[1].subtitle, QStringLiteral("Sport"));
    EXPECT_EQ(result.value[2].subtitle, QStringLiteral("Tatort"));
    EXPECT_EQ(std::get<QFileInfo>(result.value[0].payload).fileName(), QStringLiteral("tatort live.mkv"));

    const ProviderResult<Hits> night = find(m_search, SearchArea::recordings, u"НОЧ"_s);
    // Ночь begins with the text, the two Выпуск files match through their folder, and Полночь has
    // it inside a word. A match by folder thus ranks behind the start of a title but ahead of the
    // middle of a word.
    EXPECT_EQ(titles(night), QStringList({u"Ночь"_s, u"Выпуск 1"_s, u"Выпуск 2"_s, u"Полночь"_s}));
    ASSERT_EQ(night.value.size(), 4);
    EXPECT_EQ(night.value[1].subtitle, u"Ночные новости"_s);
    EXPECT_EQ(std::get<QFileInfo>(night.value[3].payload).absoluteFilePath(), folder + u"/Полночь.mkv"_s);
    EXPECT_EQ(titles(find(m_search, SearchArea::recordings, u"東京"_s)), QStringList{u"東京の夜"_s});

    m_profiles.profile.isKids = true;
    // The active profile is p1. The file .hidden belongs to p2, and Tatort Spezial has no known
    // owner, so a child sees neither of them.
    m_recordings.owners = {{"Folge 1.ts", "p1"}, {".hidden", "p2"}, {"tatort live.mkv", "p1"}};
    EXPECT_EQ(titles(find(m_search, SearchArea::recordings, QStringLiteral("tatort"))),
              QStringList({"tatort live", "Folge 1"}));

    // A folder that does not exist gives no hits, as before the first recording was made.
    m_recordings.folder = folder + QStringLiteral("/fehlt");
    EXPECT_TRUE(find(m_search, SearchArea::recordings, QStringLiteral("tatort")).value.isEmpty());
}

} // namespace
