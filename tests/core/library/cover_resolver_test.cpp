/*
 * Checks which cover picture a media entry or folder gets: a local picture, a poster from the film
 * service, or none. The fixture points the process-wide service settings at a fake server and puts
 * the old values back afterwards. Each test awaits a lookup and then compares the result with the
 * requests the fake server saw and the text of the cache file. That file is written only after a
 * gathering delay on a hand-driven scheduler, so a test has to advance the time and wait before it
 * reads the file or starts a second resolver on it.
 */
#include "core/config/app_settings.h"
#include "core/library/cover_resolver.h"
#include "core/utils/safe_file.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>

using namespace tolvek;

namespace {

// Writes four bytes that are no real picture, which is enough because the tests only compare the
// paths found. The parent folders are made first, since opening a file for writing does not create
// them.
void bildAnlegen(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bild");
}

// Only the path is set, not an address. The file itself need not exist: the videos in these tests
// are not created, only the pictures beside them.
MediaEntry lokal(const QString &path, bool isImage = false)
{
    MediaEntry entry;
    entry.name = QFileInfo(path).fileName();
    entry.isImage = isImage;
    entry.file = path;
    return entry;
}

// With no local path there is no folder to search for pictures, so the title taken from the name
// decides the cover.
MediaEntry imNetz(const QString &name)
{
    MediaEntry entry;
    entry.name = name;
    entry.url = QStringLiteral("http://127.0.0.1:1/") + name;
    return entry;
}

// Counts the writes of one file: each write renames its temporary file over it once.
struct ZaehlendeDateiAufrufe final : SafeFileCalls
{
    // Inside the initializer's parentheses the name means the parameter, not the member, so the
    // argument is moved into the member.
    explicit ZaehlendeDateiAufrufe(QString datei) : datei(std::move(datei)) {}
    bool renameOver(const QString &from, const QString &to) override
    {
        // Other files may be written through the same calls, so only a rename onto the watched
        // path counts.
        if (to == datei)
            ++schreibvorgaenge;
        return SafeFileCalls::renameOver(from, to);
    }
    QString datei;
    // Atomic, so that a write on another thread can raise it while the test reads it.
    std::atomic<int> schreibvorgaenge = 0;
};

class CoverResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        // The old configuration and key have to be read before they are replaced, because both are
        // shared by the whole process and TearDown puts them back for the tests that follow.
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        m_schluessel = AppSettings::instance().tmdbApiKey.text();
        AppSettings::instance().tmdbApiKey = tmdb.key();
        // Default answers: the film search finds one poster and the series search finds nothing.
        // Tests that need something else replace them by path.
        tmdb.answer("/search/movie", R"({"results":[{"title":"Der Film","poster_path":"/film.jpg"}]})");
        tmdb.answer("/search/tv", R"({"results":[]})");
    }
    void TearDown() override
    {
        TmdbConfig::setCurrent(m_config);
        AppSettings::instance().tmdbApiKey = m_schluessel;
    }

    // Runs a Qt event loop until the coroutine has finished, so network replies can arrive while
    // the test blocks here.
    std::optional<QString> cover(CoverResolver &resolver, const MediaEntry &entry)
    {
        return QCoro::waitFor(resolver.coverFor(entry));
    }
    std::optional<QString> ordnerCover(CoverResolver &resolver, const MediaFolder &folder)
    {
        return QCoro::waitFor(resolver.coverForFolder(folder));
    }
    // The paths in the order they were asked, without their queries, so a test can check which
    // search ran, how often and in what sequence.
    QStringList gefragt() const
    {
        QStringList out;
        for (const auto &request : tmdb.apiRequests())
            out << request.url().path();
        return out;
    }
    // A file that cannot be opened reads as empty text, so waiting for the first write simply goes
    // on polling.
    QString dateiText() const
    {
        QFile f(root.supportFile(QStringLiteral("library_covers.json")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Lets the gathered write happen and waits until the file holds `text`.
    bool dateiEnthaelt(const QString &text)
    {
        // Moving the fake time by the gathering delay makes the write due, but the file may change
        // a little later, hence the polling. The result is false if the text does not appear
        // before the wait times out.
        scheduler.advanceMs(CoverResolver::kSammelnMs);
        return QTest::qWaitFor([&] { return dateiText().contains(text); });
    }
    QString poster(const char *pfad) const { return tmdb.images.baseUrl() + QStringLiteral("/t/p/w342") + pfad; }

    test::TempAppRoot root;
    test::FakeTmdb tmdb;
    test::FakeScheduler scheduler;
    QTemporaryDir ordner;

private:
    TmdbConfig m_config;
    QString m_schluessel;
};

} // namespace

TEST(CoverResolverTitles, CleanTitlesAndYears)
{
    struct Fall
    {
        const char *name;
        const char *titel;
        std::optional<int> jahr;
    };
    // The cases fix the limits of a year: 1899 stays part of the title, 2028 counts, and 2029 is
    // cut from the title but not reported as a year. When cutting would leave nothing, as with
    // "(2019).mkv", the whole name stands, ending included. An episode mark ends the title, so
    // "Serie.S01E02.Titel.mkv" gives "Serie".
    const QList<Fall> faelle = {
        {"Der.Film.2019.German.1080p.BluRay.x264.mkv", "Der Film", 2019},
        {"1080p.mkv", "1080p", std::nullopt},
        {"(2019).mkv", "(2019).mkv", 2019},
        {"4K.Film.German.mkv", "4K Film German", std::nullopt},
        {"Serie.S01E02.Titel.mkv", "Serie", std::nullopt},
        {"Ein_Film_(2001)_[Extended].avi", "Ein Film", 2001},
        {"Heat.1995.DDP5.1.mkv", "Heat", 1995},
        {"Heat --,.mkv", "Heat", std::nullopt},
        {"Zukunft.2029.mkv", "Zukunft", std::nullopt},
        {"Bald.2028.mkv", "Bald", 2028},
        {"Alt 1899 Neu 2019.mkv", "Alt 1899 Neu", 2019},
        {"2099.Film.2019.mkv", "Film", std::nullopt},
        {".versteckt", "versteckt", std::nullopt},
    };
    // A fixed date keeps the border between 2028 and 2029 in place whatever day the test runs.
    const test::FakeClock maerz2026; // 2026-03-01
    for (const Fall &f : faelle) {
        const QString name = QString::fromUtf8(f.name);
        EXPECT_EQ(CoverResolver::cleanTitle(name), QString::fromUtf8(f.titel)) << f.name;
        EXPECT_EQ(CoverResolver::yearOf(name, maerz2026), f.jahr) << f.name;
    }
    EXPECT_TRUE(CoverResolver::isNetworkCover(QStringLiteral("https://bilder.example/p.jpg")));
    EXPECT_TRUE(CoverResolver::isNetworkCover(QStringLiteral("http://bilder.example/p.jpg")));
    EXPECT_FALSE(CoverResolver::isNetworkCover(QStringLiteral("/home/nutzer/Filme/cover.jpg")));
}

TEST_F(CoverResolverTest, EpisodeNamesAskTheSeriesSearchAndOthersTheFilmSearch)
{
    // Season and episode may be joined by nothing, a dot, an underscore or a hyphen, and the
    // episode may have three digits. The form "1x02" does not count as an episode and goes to the
    // film search.
    const QList<std::pair<const char *, const char *>> faelle = {
        {"Serie.S01E02.mkv", "/3/search/tv"},  {"Serie s1.e2.mkv", "/3/search/tv"},
        {"Serie s01_e02.mkv", "/3/search/tv"}, {"Serie s01-e002.mkv", "/3/search/tv"},
        {"Serie 1x02.mkv", "/3/search/movie"},
    };
    for (const auto &[name, pfad] : faelle) {
        // A fresh resolver for each name, because names that reduce to the same title would
        // otherwise be answered from the first lookup and send no request.
        CoverResolver resolver(&scheduler);
        tmdb.api.clearRequests();
        cover(resolver, imNetz(QString::fromUtf8(name)));
        ASSERT_FALSE(tmdb.apiRequests().isEmpty()) << name;
        // Only the first request is compared, since an empty answer may lead to further searches.
        EXPECT_EQ(tmdb.apiRequests().first().url().path(), QString::fromUtf8(pfad)) << name;
    }
}

// Beside the video first, then the folder's own picture; a picture is its own cover. Nothing here asks the service.
TEST_F(CoverResolverTest, LocalPicturesComeFirstAndPicturesNeverAskTheService)
{
    const QString dir = ordner.path();
    // Two pictures carry the video's name and the PNG is expected, so the order of endings decides
    // and not the order of creation. In the same way "poster" wins over "thumb" for a video
    // without a picture of its own.
    bildAnlegen(dir + QStringLiteral("/Der.Film.2019.webp"));
    bildAnlegen(dir + QStringLiteral("/Der.Film.2019.png"));
    bildAnlegen(dir + QStringLiteral("/thumb.jpg"));
    bildAnlegen(dir + QStringLiteral("/poster.jpeg"));
    bildAnlegen(dir + QStringLiteral("/Urlaub.webp"));
    CoverResolver resolver(&scheduler);

    EXPECT_EQ(cover(resolver, lokal(dir + QStringLiteral("/Der.Film.2019.mkv"))),
              dir + QStringLiteral("/Der.Film.2019.png"));
    EXPECT_EQ(cover(resolver, lokal(dir + QStringLiteral("/Anderes.avi"))), dir + QStringLiteral("/poster.jpeg"));
    EXPECT_EQ(cover(resolver, lokal(dir + QStringLiteral("/Urlaub.webp"), true)), dir + QStringLiteral("/Urlaub.webp"));

    MediaEntry bildImNetz = imNetz(QStringLiteral("Strand.jpg"));
    bildImNetz.isImage = true;
    EXPECT_EQ(cover(resolver, bildImNetz), std::nullopt);
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
    // The picture without a cover was looked up after "Urlaub.webp". Waiting for "urlaub" first
    // makes sure the file has been written, otherwise the missing "strand" would prove nothing.
    ASSERT_TRUE(dateiEnthaelt(QStringLiteral("urlaub")));
    EXPECT_FALSE(dateiText().contains(QStringLiteral("strand"))) << "a picture without a cover keeps no entry";
}

// The answer is kept under the clean title in lower case, so the same title in other letters asks nothing more;
// "no poster" is kept too, also across a restart.
TEST_F(CoverResolverTest, AnAnswerOfTheServiceIsKeptPerTitleAcrossRestarts)
{
    // Only the exact spelling "Der Film" gets a poster. "DER FILM.avi" can therefore get one only
    // from the kept answer, not from a request of its own. The query is decoded before the
    // comparison because its space travels encoded.
    tmdb.answer("/search/movie", [](const test::HttpTestServer::Request &request) {
        const bool film = QUrlQuery(request.url()).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded) ==
                          QStringLiteral("Der Film");
        return test::HttpTestServer::Reply{200, film ? R"({"results":[{"title":"Der Film","poster_path":"/film.jpg"}]})"
                                                     : R"({"results":[]})"};
    });
    {
        // The block ends this resolver's life before the next one starts, so the second can know
        // the answers only from the file.
        CoverResolver resolver(&scheduler);
        EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Der.Film.2019.German.mkv"))), poster("/film.jpg"));
        EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("DER FILM.avi"))), poster("/film.jpg"));
        EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Unbekannt.mkv"))), std::nullopt);
        EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("unbekannt.mp4"))), std::nullopt);
        // Four lookups but two titles, so one request each; the second lookup of the unknown title
        // repeats no search either.
        EXPECT_EQ(gefragt().size(), 2) << gefragt().join(u' ').toStdString();
        // An empty string in the file stands for "asked, no poster". It has to be on disk before
        // the block ends.
        ASSERT_TRUE(dateiEnthaelt(QStringLiteral("\"unbekannt\":\"\"")));
    }
    tmdb.api.clearRequests();
    CoverResolver nachNeustart(&scheduler);
    EXPECT_EQ(cover(nachNeustart, imNetz(QStringLiteral("Unbekannt.mkv"))), std::nullopt);
    EXPECT_EQ(cover(nachNeustart, imNetz(QStringLiteral("der film.mkv"))), poster("/film.jpg"));
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
}

TEST_F(CoverResolverTest, AFailedLookupKeepsNothingAndIsAskedAgain)
{
    tmdb.answer("/search/movie", R"({"status_code":11,"status_message":"Interner Fehler"})", 500);
    CoverResolver resolver(&scheduler);
    EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Der Film.mkv"))), std::nullopt);
    // The number of requests for one failed lookup is left open, so the later check compares
    // against this count instead of a fixed one.
    const qsizetype erste = tmdb.apiRequests().size();
    ASSERT_GE(erste, 1);

    tmdb.answer("/search/movie", R"({"results":[{"title":"Der Film","poster_path":"/film.jpg"}]})");
    EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Der Film.mkv"))), poster("/film.jpg"));
    EXPECT_GT(tmdb.apiRequests().size(), erste);

    // The title is new, so no kept answer can hide the effect of the missing key. TearDown
    // restores the key.
    AppSettings::instance().tmdbApiKey = QString();
    EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Noch Einer.mkv"))), std::nullopt) << "no key, no lookup";
}

TEST_F(CoverResolverTest, RequestsForOneTitleWhileItsLookupRunsShareIt)
{
    CoverResolver resolver(&scheduler);
    // Both lookups start before either is awaited. Awaiting the first one here would turn the
    // second into a plain cache hit and leave the sharing untested.
    auto eins = resolver.coverFor(imNetz(QStringLiteral("Der.Film.mkv")));
    auto zwei = resolver.coverFor(imNetz(QStringLiteral("der film.avi")));
    EXPECT_EQ(QCoro::waitFor(eins), poster("/film.jpg"));
    EXPECT_EQ(QCoro::waitFor(zwei), poster("/film.jpg"));
    EXPECT_EQ(gefragt(), QStringList{QStringLiteral("/3/search/movie")});
}

TEST_F(CoverResolverTest, FoldersTryTheirPictureThenSeriesThenFilmAndNeverTheLooseFiles)
{
    const QString dir = ordner.path() + QStringLiteral("/Serie A");
    bildAnlegen(dir + QStringLiteral("/folder.png"));
    CoverResolver resolver(&scheduler);
    // The first entry has no local folder, so the second has to supply it. Its path steps through
    // "s1", which does not exist, so the picture is found only if "s1/.." is resolved to the
    // folder itself.
    EXPECT_EQ(ordnerCover(resolver, {QStringLiteral("Serie A"),
                                     {imNetz(QStringLiteral("x.mkv")), lokal(dir + QStringLiteral("/s1/../e1.mkv"))}}),
              dir + QStringLiteral("/folder.png"));

    EXPECT_EQ(ordnerCover(resolver, {QStringLiteral("Der Film (2019)"), {imNetz(QStringLiteral("a.mkv"))}}),
              poster("/film.jpg"));
    EXPECT_EQ(gefragt(), (QStringList{"/3/search/tv", "/3/search/tv", "/3/search/movie"}))
        << "the series search once with the year and once without, then the film search";

    tmdb.api.clearRequests();
    // Neither the group name for loose files nor an empty name is a title, so both end without a
    // request.
    EXPECT_EQ(ordnerCover(resolver, {QStringLiteral("Einzeldateien"), {imNetz(QStringLiteral("a.mkv"))}}),
              std::nullopt);
    EXPECT_EQ(ordnerCover(resolver, {QString(), {imNetz(QStringLiteral("a.mkv"))}}), std::nullopt);
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());

    // Exactly two series requests for two lookups: each asks once, as the name has no year to
    // drop, and neither goes on to the film search.
    tmdb.answer("/search/tv", R"({})", 503);
    EXPECT_EQ(ordnerCover(resolver, {QStringLiteral("Kaputt"), {}}), std::nullopt);
    EXPECT_EQ(ordnerCover(resolver, {QStringLiteral("kaputt"), {}}), std::nullopt);
    EXPECT_EQ(gefragt().count(QStringLiteral("/3/search/tv")), 2) << "a failed folder lookup is asked again";
    EXPECT_EQ(gefragt().count(QStringLiteral("/3/search/movie")), 0) << "a failure is no answer without a poster";
}

TEST_F(CoverResolverTest, NewCoversWithinASecondAreWrittenTogether)
{
    ZaehlendeDateiAufrufe aufrufe(root.supportFile(QStringLiteral("library_covers.json")));
    Seam<SafeFileCalls>::install(&aufrufe);
    CoverResolver resolver(&scheduler);
    // The letters run from A to T, so "film t" is the last title, and finding it in the file shows
    // that the whole batch was written.
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("/Film %1").arg(QChar(char16_t(u'A' + i)));
        bildAnlegen(ordner.path() + name + QStringLiteral(".jpg"));
        const QString video = ordner.path() + name + QStringLiteral(".mkv");
        ASSERT_TRUE(cover(resolver, lokal(video)));
    }
    ASSERT_TRUE(dateiEnthaelt(QStringLiteral("film t")));
    // The text can be visible while further writes are still queued. Waiting for them makes sure
    // that a surplus write would be counted.
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_EQ(aufrufe.schreibvorgaenge, 1);

    // A cover found after the first write starts a new gathering period and so causes exactly one
    // more write.
    bildAnlegen(ordner.path() + QStringLiteral("/Nachzuegler.jpg"));
    ASSERT_TRUE(cover(resolver, lokal(ordner.path() + QStringLiteral("/Nachzuegler.mkv"))));
    ASSERT_TRUE(dateiEnthaelt(QStringLiteral("nachzuegler")));
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_EQ(aufrufe.schreibvorgaenge, 2);
    // The counter is a local object, so it is taken out of the seam before it goes out of scope.
    Seam<SafeFileCalls>::install(nullptr);
}

TEST_F(CoverResolverTest, ADamagedCacheFileStartsEmpty)
{
    QFile kaputt(root.supportFile(QStringLiteral("library_covers.json")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    // The text breaks off after a complete pair for this very title. If that part were still used,
    // the lookup would return "/weg.jpg" instead of the poster from the service.
    kaputt.write("{\"der film\": \"/weg.jpg\", ");
    kaputt.close();
    CoverResolver resolver(&scheduler);
    EXPECT_EQ(cover(resolver, imNetz(QStringLiteral("Der Film.mkv"))), poster("/film.jpg"));
}
