/*
 * Checks the library's rules for addresses, file names and labels, then how categories and sources
 * survive saving and loading. The fixture tests either write the JSON file by hand or let the
 * library write it, start an instance with init(), and compare its memory with the raw file. A
 * second loaded() on the same app root plays the part of a restart. Geheimfach is a process-wide
 * singleton, so sealing depends on the store set last; tests switch the fake device to failing and
 * set it again to play a locked key ring.
 */
#include "core/config/geheimfach.h"
#include "core/library/private_library.h"
#include "core/utils/safe_file.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

class PrivateLibraryTest : public ::testing::Test
{
protected:
    // The singleton outlives a single test, so each test hands it the device it controls itself.
    void SetUp() override { Geheimfach::instance().setStore(device); }
    // Swaps in a new store so that a device left failing by this test cannot affect the next one.
    void TearDown() override { Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>()); }

    QString file() const { return root.supportFile(PrivateLibrary::kFileName); }
    // Makes the parent folder first, because QFile does not create folders. The file is closed
    // when the function returns, so a library started afterwards reads the full bytes. A failed
    // ASSERT leaves only this helper, not the calling test.
    void put(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void put(const Json &json) const { put(file(), QByteArray::fromStdString(json.dump())); }
    // Waits for queued file work first; without that a save still in the queue would be missed and
    // the old bytes compared. A missing file gives an empty array, just like an empty one.
    QByteArray raw() const
    {
        QCoro::waitFor(queuedFileWorkDone());
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parses without exceptions: missing or damaged text gives a discarded value, which is not an
    // object, so a test can check for it.
    Json stored() const { return Json::parse(raw().toStdString(), nullptr, false); }
    // Seals with the store set at the moment, so it must be called before a test turns the device
    // to failing.
    std::string seal(const QString &text)
    {
        QCoro::waitFor(Geheimfach::instance().oeffnen());
        return QCoro::waitFor(Geheimfach::instance().verschliessen(text)).toStdString();
    }
    // The library keeps no file content until init() has run, and it is awaited here, so callers
    // can query at once. It works with the fixture's clock and must not outlive it.
    std::unique_ptr<PrivateLibrary> loaded()
    {
        auto library = std::make_unique<PrivateLibrary>(&clock);
        QCoro::waitFor(library->init());
        return library;
    }
    // Keeps the order of the categories, so one comparison checks both which are there and how
    // they are sorted.
    static QStringList names(const QList<PrivateCategory> &categories)
    {
        QStringList out;
        for (const PrivateCategory &c : categories)
            out.append(c.name);
        return out;
    }

    test::TempAppRoot root;
    test::FakeClock clock;
    // Shared with Geheimfach; the fixture keeps its own pointer so a test can change `failing`
    // while the store is in use.
    std::shared_ptr<test::FakeSecretStore> device = std::make_shared<test::FakeSecretStore>();
};

TEST(PrivateLibraryRules, AddressesAndFileNames)
{
    struct Case
    {
        QString typed;
        QString normalized;
        SourceType type;
    };
    const Case cases[] = {
        {u"  nas.local/filme "_s, u"http://nas.local/filme"_s, SourceType::http},
        {u"HTTPS://nas/x"_s, u"HTTPS://nas/x"_s, SourceType::http},
        {u"SMB://nas/share"_s, u"SMB://nas/share"_s, SourceType::smb},
        {u"ftp://box"_s, u"ftp://box"_s, SourceType::ftp},
        {u"\\\\server\\filme"_s, u"\\\\server\\filme"_s, SourceType::local},
        {u"   "_s, u""_s, SourceType::http},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PrivateLibrary::normalizeUrl(c.typed), c.normalized) << c.typed.toStdString();
        EXPECT_EQ(PrivateLibrary::typeForUrl(c.typed), c.type) << c.typed.toStdString();
    }

    // Only the text after the last dot counts, in lower case: Urlaub.2019.MKV gives mkv, not 2019.
    // A dot at the very end gives the same empty result as no dot.
    EXPECT_EQ(PrivateLibrary::extOf(u"Urlaub.2019.MKV"_s), u"mkv"_s);
    EXPECT_EQ(PrivateLibrary::extOf(u"x"_s), QString());
    EXPECT_EQ(PrivateLibrary::extOf(u"x."_s), QString());
    EXPECT_TRUE(PrivateLibrary::isVideo(u"a.M2TS"_s));
    EXPECT_TRUE(PrivateLibrary::isVideo(u"a.ogv"_s));
    EXPECT_FALSE(PrivateLibrary::isVideo(u"a.jpg"_s));
    EXPECT_TRUE(PrivateLibrary::isImage(u"Strand.HEIC"_s));
    EXPECT_FALSE(PrivateLibrary::isImage(u"mkv"_s)) << "a name without a dot has no extension";
}

TEST(PrivateLibraryRules, LabelsNameTheFolderOrHostAndNeverTheCredentials)
{
    const std::pair<LibrarySource, QString> cases[] = {
        {LibrarySource(u"1"_s, SourceType::local, u"/home/anna/Videos/"_s), u"Videos"_s},
        {LibrarySource(u"2"_s, SourceType::local, u"/"_s), u"/"_s},
        {LibrarySource(u"3"_s, SourceType::http, u"http://nas.local/filme/kinder/"_s, SealedValue(u"anna"_s),
                       SealedValue(u"geheim"_s)),
         u"nas.local/kinder"_s},
        {LibrarySource(u"4"_s, SourceType::ftp, u"ftp://box"_s), u"box"_s},
        {LibrarySource(u"5"_s, SourceType::http, u"http://"_s), u"http://"_s},
    };
    for (const auto &[source, label] : cases)
        EXPECT_EQ(source.label(), label) << source.path().toStdString();
}

TEST_F(PrivateLibraryTest, CategoriesAreMadeChangedAndSavedInOrder)
{
    auto library = loaded();
    const PrivateCategory blank = QCoro::waitFor(library->addCategory(u"   "_s, PrivateKind::video, false));
    EXPECT_EQ(blank.name, u"Neue Kategorie"_s);
    const PrivateCategory adult = QCoro::waitFor(library->addCategory(u" Spät "_s, PrivateKind::video, true));
    const PrivateCategory bilder = QCoro::waitFor(library->addCategory(u"Bilder"_s, PrivateKind::image, false));
    // The test does not move the clock between the adds, so ids taken from the time alone would be
    // equal and lookups by id would mix up categories.
    EXPECT_NE(blank.id, adult.id) << "ids made within one microsecond differ";
    EXPECT_NE(adult.id, bilder.id);
    // One step for each save: three adds give 3, the two updates of a known id below give 5.
    EXPECT_EQ(library->revision.value(), 3);

    // A blank name does not reject the call: kind and adult flag are still taken over, which is
    // why the flag has to be set back to true further down.
    QCoro::waitFor(library->updateCategory(adult.id, u"  "_s, PrivateKind::series, false));
    EXPECT_EQ(library->categoryById(adult.id)->name, u"Spät"_s) << "a blank name keeps the old one";
    EXPECT_EQ(library->categoryById(adult.id)->kind, PrivateKind::series);
    QCoro::waitFor(library->updateCategory(adult.id, u"Spät"_s, PrivateKind::series, true));
    QCoro::waitFor(library->updateCategory(u"nope"_s, u"X"_s, PrivateKind::image, false));
    EXPECT_EQ(library->revision.value(), 5) << "an unknown id saves nothing";

    // The argument hides adult categories: false lists all three, true drops the second. Order of
    // creation is kept in both.
    EXPECT_EQ(names(library->visible(false)), (QStringList{u"Neue Kategorie"_s, u"Spät"_s, u"Bilder"_s}));
    EXPECT_EQ(names(library->visible(true)), (QStringList{u"Neue Kategorie"_s, u"Bilder"_s}));

    QCoro::waitFor(library->addLocalFolder(bilder.id, u"/home/anna/Bilder"_s));
    const Json file = stored();
    ASSERT_TRUE(file.is_object());
    const Json &entry = file["categories"][2];
    // ordered_json keeps the keys as they stand in the file, so this checks the written order too;
    // plain nlohmann::json would sort them by name.
    std::vector<std::string> keys;
    for (const auto &item : entry.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "kind", "adult", "sources"}));
    EXPECT_EQ(entry["kind"], "image");
    EXPECT_EQ(entry["sources"][0]["user"], "") << "no sign-in is written empty, never sealed";
    EXPECT_EQ(entry["sources"][0]["type"], "local");
    EXPECT_EQ(file["categories"][1]["name"], "Spät");

    QCoro::waitFor(library->deleteCategory(blank.id));
    // A new instance knows only what is on disk, so this shows that the deletion and the added
    // folder were both written.
    auto again = loaded();
    EXPECT_EQ(names(again->visible(false)), (QStringList{u"Spät"_s, u"Bilder"_s}));
    EXPECT_EQ(again->categoryById(bilder.id)->sources.size(), 1);
}

TEST_F(PrivateLibraryTest, TwoQuickChangesLeaveTheSecondState)
{
    auto library = loaded();
    const PrivateCategory c = QCoro::waitFor(library->addCategory(u"Filme"_s, PrivateKind::video, false));
    // A QCoro task starts running when it is called, not when it is awaited, so both changes are
    // under way together. The later call has to win as a whole, name and flag alike, even if the
    // first write is still pending.
    QCoro::Task<> first = library->updateCategory(c.id, u"Erste"_s, PrivateKind::video, false);
    QCoro::Task<> second = library->updateCategory(c.id, u"Zweite"_s, PrivateKind::series, true);
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(stored()["categories"][0]["name"], "Zweite");
    EXPECT_EQ(stored()["categories"][0]["adult"], true);
}

TEST_F(PrivateLibraryTest, TheReadingRulesSkipIncompleteEntriesAndAWrongTypeEmptiesTheLibrary)
{
    // Defaults and skips side by side: an unknown kind becomes video and an unknown source type
    // local, while a category without a name, a source without a path and values that are not
    // objects are dropped. A null source list counts as empty.
    put(Json{{"categories",
              Json::array({
                  {{"id", "a"},
                   {"name", "Filme"},
                   {"kind", "kino"},
                   {"adult", "true"},
                   {"sources", Json::array({{{"id", "s1"}, {"path", "/v"}, {"type", "nfs"}}, {{"id", "s2"}}, 7})}},
                  {{"id", "b"}},
                  {{"id", "c"}, {"name", "Serien"}, {"kind", "series"}, {"adult", true}, {"sources", nullptr}},
                  "kaputt",
              })}});
    auto library = loaded();
    ASSERT_EQ(names(library->visible(false)), (QStringList{u"Filme"_s, u"Serien"_s}));
    const PrivateCategory filme = library->visible(false)[0];
    EXPECT_EQ(filme.kind, PrivateKind::video);
    EXPECT_FALSE(filme.adult) << "only the JSON value true";
    // Of the three list items only s1 has both id and path; s2 and the number 7 fall away without
    // taking the category with them.
    ASSERT_EQ(filme.sources.size(), 1);
    EXPECT_EQ(filme.sources[0].type(), SourceType::local);
    EXPECT_TRUE(filme.sources[0].user().isEmpty());
    EXPECT_EQ(library->visible(false)[1].kind, PrivateKind::series);

    // Unlike null above, a string in place of the list is a wrong type, and it empties the whole
    // library rather than just this category.
    put(Json{{"categories", Json::array({{{"id", "a"}, {"name", "Filme"}, {"sources", "nicht"}}})}});
    EXPECT_TRUE(loaded()->visible(false).isEmpty());
}

TEST_F(PrivateLibraryTest, CredentialsAreSealedOnDiskAndPlainInMemory)
{
    auto library = loaded();
    const PrivateCategory c = QCoro::waitFor(library->addCategory(u"NAS"_s, PrivateKind::video, false));
    QCoro::waitFor(library->addNetworkSource(c.id, u" nas.local/filme"_s, u"anna"_s, u"geheim"_s));
    // Credentials are passed here as well, but a local folder has no sign-in, so the file must
    // show them empty.
    QCoro::waitFor(library->addNetworkSource(c.id, u"\\\\server\\filme"_s, u"anna"_s, u"geheim"_s));

    const Json source = stored()["categories"][0]["sources"][0];
    EXPECT_EQ(source["path"], "http://nas.local/filme");
    EXPECT_TRUE(source["pass"].get<std::string>().starts_with("g1:"));
    // Searches the whole file, so the password may not turn up in the second source either.
    EXPECT_FALSE(raw().contains("geheim"));
    const Json windows = stored()["categories"][0]["sources"][1];
    EXPECT_EQ(windows["type"], "local") << "a Windows network path is a local folder";
    EXPECT_EQ(windows["user"], "");

    // Copies the category out, because the temporary library is destroyed at the end of this
    // statement.
    const PrivateCategory back = *loaded()->categoryById(c.id);
    EXPECT_EQ(back.sources[0].user(), u"anna"_s);
    EXPECT_EQ(back.sources[0].pass(), u"geheim"_s);
}

TEST_F(PrivateLibraryTest, PlainCredentialsOfAnOlderFileAreSealedOnceAKeyIsThere)
{
    const Json old{{"categories", Json::array({{{"id", "a"},
                                                {"name", "NAS"},
                                                {"sources", Json::array({{{"id", "s"},
                                                                          {"type", "ftp"},
                                                                          {"path", "ftp://box"},
                                                                          {"user", "anna"},
                                                                          {"pass", "geheim"}}})}}})}};
    device->failing = true; // the key ring is locked: nothing can be sealed, the file stays as it is
    Geheimfach::instance().setStore(device);
    put(old);
    // Kept as bytes, so even a rewrite with the same content but another layout would show.
    const QByteArray before = raw();
    EXPECT_EQ(loaded()->categoryById(u"a"_s)->sources[0].pass(), u"geheim"_s);
    EXPECT_EQ(raw(), before);

    device->failing = false;
    Geheimfach::instance().setStore(device);
    auto library = loaded();
    EXPECT_EQ(library->categoryById(u"a"_s)->sources[0].pass(), u"geheim"_s);
    EXPECT_FALSE(raw().contains("geheim")) << "rewritten sealed at once";
    // Loading itself made this save: no category was changed, yet the revision moved from 0 to 1.
    EXPECT_EQ(library->revision.value(), 1);
}

TEST_F(PrivateLibraryTest, ASealedPasswordThatCannotBeOpenedSurvivesTheNextSave)
{
    // Must come before the device fails, since the text has to be a real sealed value that can be
    // opened again at the end.
    const std::string sealed = seal(u"geheim"_s);
    put(Json{
        {"categories",
         Json::array(
             {{{"id", "a"},
               {"name", "NAS"},
               {"sources",
                Json::array(
                    {{{"id", "s"}, {"type", "http"}, {"path", "http://nas"}, {"user", ""}, {"pass", sealed}}})}}})}});
    device->failing = true;
    Geheimfach::instance().setStore(device);
    auto library = loaded();
    // The password reads as empty in memory, although the library still has to hold on to the
    // sealed text it could not open.
    EXPECT_TRUE(library->categoryById(u"a"_s)->sources[0].pass().isEmpty());
    // An unrelated change writes the whole file anew. If the empty password were written back, the
    // sealed one would be lost for good.
    QCoro::waitFor(library->addCategory(u"Neu"_s, PrivateKind::video, false));
    EXPECT_EQ(stored()["categories"][0]["sources"][0]["pass"], sealed);

    device->failing = false;
    Geheimfach::instance().setStore(device);
    EXPECT_EQ(loaded()->categoryById(u"a"_s)->sources[0].pass(), u"geheim"_s);
}

TEST_F(PrivateLibraryTest, AnUnreadableFileIsMovedAsideBeforeTheFirstSave)
{
    // JSON broken off in the middle of a name, with a backup that is no JSON either, so neither of
    // the two can supply the categories.
    put(file(), "{\"categories\": [ {\"id\": \"a\", \"name\": \"Fil");
    put(file() + u".bak"_s, "nicht einmal json");
    // Qt gives milliseconds, the clock takes microseconds, hence the factor 1000. The date and
    // time set here are local and come back in the name of the file set aside.
    clock.setMicros(QDateTime(QDate(2026, 12, 16), QTime(8, 30, 5)).toMSecsSinceEpoch() * 1000);
    auto library = loaded();
    EXPECT_TRUE(library->visible(false).isEmpty());
    QCoro::waitFor(library->addCategory(u"Neu"_s, PrivateKind::video, false));

    QFile aside(file() + u".unreadable-20261216-083005"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The damaged text must be kept byte for byte; otherwise the first save would overwrite what
    // could still be rescued by hand.
    EXPECT_EQ(aside.readAll(), QByteArray("{\"categories\": [ {\"id\": \"a\", \"name\": \"Fil"));
    EXPECT_EQ(stored()["categories"][0]["name"], "Neu");
    // A second save finds a readable file and must not move it, so the count below stays at one.
    QCoro::waitFor(library->addCategory(u"Zwei"_s, PrivateKind::video, false));
    EXPECT_EQ(QDir(root.supportFile({})).entryList({u"*.unreadable-*"_s}, QDir::Files).size(), 1)
        << "moved once, nothing else set aside";
}

} // namespace
