/*
 * Checks the store that keeps, per profile, the order and the hidden categories of each section. A
 * test loads a profile with initFor, changes it with saveOrder or setHidden, and looks at the
 * result through apply or applyOrderOnly and in the JSON file itself. Time comes from a fake
 * clock, so stamps can be compared exactly, and a counting sync service records which changes ask
 * for an upload. Other tests place old, damaged or foreign files first and check what is taken
 * from them.
 */
#include "core/config/category_order_store.h"
#include "core/sync/sync_service.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;

namespace {

using Json = nlohmann::ordered_json;

// Registers itself as the process's sync service while it lives and counts the uploads asked for.
// The destructor takes the registration back, so that no pointer to a destroyed object remains.
class CountingSync : public SyncService
{
public:
    CountingSync() { SyncService::install(this); }
    ~CountingSync() override { SyncService::install(nullptr); }
    void scheduleUpload() override { ++uploads; }
    int uploads = 0;
};

QList<VodCategory> categories(const QStringList &ids)
{
    QList<VodCategory> out;
    for (const QString &id : ids)
        out.append(VodCategory{id, QStringLiteral("name ") + id});
    return out;
}

QStringList ids(const QList<VodCategory> &list)
{
    QStringList out;
    for (const VodCategory &category : list)
        out.append(category.id);
    return out;
}

class CategoryOrderStoreTest : public ::testing::Test
{
protected:
    // Built here without help from the store, so a test can hold the store's own file name against
    // it.
    QString file(const QString &profile) const
    {
        return m_root.supportFile(QStringLiteral("category_order_%1.json").arg(profile));
    }
    // Returns void because the ASSERT macros leave the function with a plain return. The file is
    // closed when f goes out of scope, before the store reads it.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static Json read(const QString &path)
    {
        QFile f(path);
        // A missing file reads as JSON null, and broken text as a discarded value instead of an
        // exception, so the expectation fails and the test run goes on.
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    qint64 now() const { return m_clock.nowMs(); }

    // The order of these members matters: the store is built last, on the clock and with the sync
    // service registered, and is destroyed first, before the temporary folder goes.
    test::TempAppRoot m_root;
    test::FakeClock m_clock;
    CountingSync m_sync;
    CategoryOrderStore m_store{m_clock};
};

TEST_F(CategoryOrderStoreTest, OrdersByTheStoredPositionsAndHidesOnlyInApply)
{
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    QCoro::waitFor(m_store.saveOrder(QStringLiteral("live"), {QStringLiteral("B"), QStringLiteral("A")}));

    // Stored is B, A. Known ids come first in that order and the others follow as they came in: C,
    // D, A, B becomes B, A, C, D. A stored id that is not in the list leaves no gap.
    const struct
    {
        QStringList incoming;
        QStringList ordered;
    } cases[] = {
        {{"A", "B", "C"}, {"B", "A", "C"}},
        {{"A", "C"}, {"A", "C"}},
        {{"C", "D", "A", "B"}, {"B", "A", "C", "D"}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories(c.incoming))), c.ordered)
            << c.incoming.join(',').toStdString();
    // Sections without an order keep the incoming order; a listed-twice id counts with its last position.
    EXPECT_EQ(ids(m_store.apply(QStringLiteral("vod"), categories({"2", "1"}))), QStringList({"2", "1"}));
    // The id 1 stands at positions 0 and 2 and counts with 2, so 2 at position 1 comes before it;
    // 3 is not stored and goes last.
    QCoro::waitFor(m_store.saveOrder(QStringLiteral("vod"), {"1", "2", "1"}));
    EXPECT_EQ(ids(m_store.apply(QStringLiteral("vod"), categories({"1", "2", "3"}))), QStringList({"2", "1", "3"}));

    QCoro::waitFor(m_store.setHidden(QStringLiteral("live"), QStringLiteral("A"), true));
    EXPECT_EQ(ids(m_store.apply(QStringLiteral("live"), categories({"A", "B", "C"}))), QStringList({"B", "C"}));
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"A", "B", "C"}))),
              QStringList({"B", "A", "C"}));
    EXPECT_EQ(m_store.hiddenFor(QStringLiteral("live")), QSet<QString>{QStringLiteral("A")});
    QCoro::waitFor(m_store.setHidden(QStringLiteral("live"), QStringLiteral("A"), false));
    EXPECT_TRUE(m_store.hiddenFor(QStringLiteral("live")).isEmpty());
    // Two saved orders and two changes of a hidden category. Loading the profile and applying the
    // order ask for no upload.
    EXPECT_EQ(m_sync.uploads, 4);
}

TEST_F(CategoryOrderStoreTest, WritesStampedSectionsOrderedSectionsFirst)
{
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    QCoro::waitFor(m_store.setHidden(QStringLiteral("vod"), QStringLiteral("7"), true));
    // Taken before the clock moves on: the section changed first must keep this older stamp when
    // the other one is written.
    const qint64 hiddenAt = now();
    m_clock.advanceMs(5000);
    QCoro::waitFor(m_store.saveOrder(QStringLiteral("series"), {QStringLiteral("s2")}));

    // Series stands before vod although vod was changed first, because sections with an order are
    // written before those that only hide something. The dumped texts are compared, so the order
    // of the keys counts as well.
    const Json expected = {{"at", now()},
                           {"sections",
                            {{"series", {{"order", {"s2"}}, {"hidden", Json::array()}, {"at", now()}}},
                             {"vod", {{"order", Json::array()}, {"hidden", {"7"}}, {"at", hiddenAt}}}}}};
    EXPECT_EQ(read(file(QStringLiteral("p1"))).dump(), expected.dump());

    // A second store on the same file shows that the state comes from disk and not from the first
    // store's memory.
    CategoryOrderStore again(m_clock);
    QCoro::waitFor(again.initFor(QStringLiteral("p1")));
    EXPECT_EQ(again.hiddenFor(QStringLiteral("vod")), QSet<QString>{QStringLiteral("7")});
    EXPECT_EQ(ids(again.applyOrderOnly(QStringLiteral("series"), categories({"s1", "s2"}))), QStringList({"s2", "s1"}));
}

TEST_F(CategoryOrderStoreTest, ReadsTheFlatFormWithoutStampsAndRewritesItInTheNewForm)
{
    // In the flat form a section can be just the list of its order. The number 5 in the list is
    // skipped, the number given for vod makes no section, and at is read as a stamp, not as a
    // section.
    put(file(QStringLiteral("p1")), R"({"live":["3","1",5],"series":{"order":["x"]},"at":0,"vod":7})");
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"1", "2", "3"}))),
              QStringList({"3", "1", "2"}));

    m_clock.advanceMs(1000);
    // Changing one section writes the whole file, which moves live and series into the new form
    // too.
    QCoro::waitFor(m_store.saveOrder(QStringLiteral("vod"), {QStringLiteral("9")}));
    const Json written = read(file(QStringLiteral("p1")));
    ASSERT_TRUE(written.contains("sections"));
    // Sections that were never changed here carry no stamp of their own: they get the time of writing.
    EXPECT_EQ(written["sections"]["live"].dump(),
              Json({{"order", {"3", "1"}}, {"hidden", Json::array()}, {"at", now()}}).dump());
    EXPECT_EQ(written["sections"]["series"]["order"], Json({"x"}));
    EXPECT_EQ(written["at"], now());
}

TEST_F(CategoryOrderStoreTest, KeepsTheStampsOfUnchangedSections)
{
    // Live has a stamp of its own, 300. Vod has none and takes the file's 500. Neither may move to
    // the present when only series changes, or old data would look freshly edited.
    put(file(QStringLiteral("p1")),
        R"({"at":500,"sections":{"live":{"order":["a"],"hidden":["h"],"at":300},"vod":{"order":["b"]}}})");
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    QCoro::waitFor(m_store.setHidden(QStringLiteral("series"), QStringLiteral("z"), true));
    const Json written = read(file(QStringLiteral("p1")));
    EXPECT_EQ(written["sections"]["live"]["at"], 300);
    EXPECT_EQ(written["sections"]["vod"]["at"], 500);
    EXPECT_EQ(written["sections"]["series"]["at"], now());
    EXPECT_EQ(written["at"], now());
    EXPECT_EQ(m_store.hiddenFor(QStringLiteral("live")), QSet<QString>{QStringLiteral("h")});
}

TEST_F(CategoryOrderStoreTest, DamagedOrForeignFilesLoadEmptyUnlessTheBackupIsGood)
{
    const QString main = file(QStringLiteral("p1"));
    // Valid JSON, but a list where an object is needed, and there is no backup yet, so the profile
    // starts empty.
    put(main, "[\"live\"]");
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"1", "2"}))), QStringList({"1", "2"}));

    // The main file breaks off in the middle, so the backup counts: its order puts 2 first and it
    // hides 1, which leaves 2 and 3.
    put(main, "{\"live\": [\"2\"");
    put(main + QStringLiteral(".bak"), R"({"at":9,"sections":{"live":{"order":["2"],"hidden":["1"],"at":9}}})");
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    EXPECT_EQ(ids(m_store.apply(QStringLiteral("live"), categories({"1", "2", "3"}))), QStringList({"2", "3"}));
}

TEST_F(CategoryOrderStoreTest, OnlyTheDefaultProfileTakesOverTheFileOfInstallationsWithoutProfiles)
{
    put(m_root.supportFile(QStringLiteral("category_order.json")), R"({"live":["b","a"]})");
    QCoro::waitFor(m_store.initFor(QStringLiteral("kids")));
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"a", "b"}))), QStringList({"a", "b"}));
    // Loading a profile that has no data creates no file for it.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("kids"))));

    QCoro::waitFor(m_store.initFor(QStringLiteral("default")));
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"a", "b"}))), QStringList({"b", "a"}));
    // The old content arrives unchanged, still in the flat form; a load alone does not rewrite it.
    EXPECT_EQ(read(file(QStringLiteral("default"))), Json({{"live", {"b", "a"}}}));
}

TEST_F(CategoryOrderStoreTest, QuickChangesEachWriteTheWholeFileAndTheLastHoldsBoth)
{
    QCoro::waitFor(m_store.initFor(QStringLiteral("p1")));
    // Both changes are started before either is awaited. Each writes the full state, so whichever
    // file remains must contain the order and the hidden id; a write holding only its own change
    // would lose the other.
    auto first = m_store.saveOrder(QStringLiteral("live"), {QStringLiteral("1")});
    auto second = m_store.setHidden(QStringLiteral("live"), QStringLiteral("2"), true);
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    const Json section = read(file(QStringLiteral("p1")))["sections"]["live"];
    EXPECT_EQ(section["order"], Json({"1"}));
    EXPECT_EQ(section["hidden"], Json({"2"}));
}

TEST_F(CategoryOrderStoreTest, AChangeMadeWhileTheProfileLoadsWaitsForItAndKeepsTheOtherSections)
{
    put(file(QStringLiteral("p1")),
        R"({"at":5,"sections":{"live":{"order":["3","1"],"hidden":[],"at":5},"vod":{"order":["7"],"hidden":["8"],"at":5}}})");
    auto loading = m_store.initFor(QStringLiteral("p1"));
    // Called while the load is still under way. Applied to the still empty state, the change would
    // write a file without live and vod and so delete them; it has to wait for the load.
    auto hiding = m_store.setHidden(QStringLiteral("series"), QStringLiteral("9"), true);
    QCoro::waitFor(std::move(loading));
    QCoro::waitFor(std::move(hiding));

    EXPECT_EQ(m_store.hiddenFor(QStringLiteral("series")), QSet<QString>{QStringLiteral("9")});
    EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"1", "3"}))), QStringList({"3", "1"}));
    const Json sections = read(file(QStringLiteral("p1")))["sections"];
    EXPECT_EQ(sections["live"]["order"], Json({"3", "1"}));
    EXPECT_EQ(sections["vod"]["hidden"], Json({"8"}));
    EXPECT_EQ(sections["series"]["hidden"], Json({"9"}));
    EXPECT_EQ(m_sync.uploads, 1);
}

TEST_F(CategoryOrderStoreTest, ProfileIdsThatAreNoSafeFileNamePartTouchNoFile)
{
    // A file the store must not reach. Were its order used, secret would come before a in the list
    // below.
    const QString outside = QDir(m_root.root()).filePath(QStringLiteral("category_order_x.json"));
    put(outside, R"({"live":["secret"]})");
    const QString tooLong(65, QLatin1Char('a'));
    // Path separators, dots, an empty id, 65 characters, a space and a letter outside ASCII are
    // refused.
    for (const QString &id : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QString(), tooLong,
                              QStringLiteral("kind 1"), QStringLiteral("x\u00e9")}) {
        EXPECT_TRUE(CategoryOrderStore::fileFor(id).isEmpty()) << id.toStdString();
        QCoro::waitFor(m_store.initFor(id));
        EXPECT_EQ(ids(m_store.applyOrderOnly(QStringLiteral("live"), categories({"a", "secret"}))),
                  QStringList({"a", "secret"}));
        QCoro::waitFor(m_store.saveOrder(QStringLiteral("live"), {QStringLiteral("z")}));
        // The change stays in memory only.
        EXPECT_EQ(m_store.applyOrderOnly(QStringLiteral("live"), categories({"a", "z"}))[0].id, QStringLiteral("z"));
    }
    // A change that cannot be saved must not ask for an upload either.
    EXPECT_EQ(m_sync.uploads, 0);
    QStringList files;
    // Hidden files and subfolders are searched too, so a stray temporary or backup file would show
    // up.
    for (QDirIterator it(m_root.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next());
    EXPECT_EQ(files, QStringList{outside});
    // Letters, digits, underscore and hyphen are accepted, and 64 characters is the longest
    // length.
    EXPECT_EQ(CategoryOrderStore::fileFor(QStringLiteral("Kid_2-b")), file(QStringLiteral("Kid_2-b")));
    EXPECT_FALSE(CategoryOrderStore::fileFor(QString(64, QLatin1Char('a'))).isEmpty());
}

} // namespace
