/*
 * Drives the film and the series collector through whole passes against a fake film service on
 * fake time, then checks the requests, the reported progress and the cached entries. Both
 * collectors share one scheduler, clock and AnbieterBremse, so a pause caused by one also holds
 * back the other. The gate, the ratings and the genres are installed as seams, while the release
 * dates are handed over with each film pass. A test starts a pass through treiben, which
 * alternates between waiting for real replies and jumping to the next timer. Caches keep their
 * entries between the passes of a test, and later passes ask for what is still absent.
 */
#include "core/config/app_settings.h"
#include "core/config/locale_controller.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/metadata/workload_gate.h"
#include "core/models/vod_category.h"
#include "core/xtream/release_date_cache.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tolvek;
using test::FakeScheduler;
using test::FakeTmdb;
using test::HttpTestServer;

namespace sammler_test {

// SetUp sets the fake clock to December of this year, so films given this year count as the
// current ones.
const int kJahr = 2026;

/// A film of the service: its German rating, genre and German release date.
QByteArray filmAntwort(qint64 id)
{
    // One reply feeds three caches: the rating 12, the genre Drama and the date 1 May 2024, the
    // same for whichever id is put in.
    return QStringLiteral(R"({"id":%1,"genres":[{"id":18,"name":"Drama"}],"release_dates":{"results":[)"
                          R"({"iso_3166_1":"DE","release_dates":[{"certification":"12","type":3,)"
                          R"("release_date":"2024-05-01T00:00:00.000Z"}]}]}})")
        .arg(id)
        .toUtf8();
}

// Without a name the title is "Film" and the stream id, and the fake search takes its result from
// that last word. An empty tmdbId therefore leads to a search, a given one to a direct request.
VodItem film(qint64 streamId, std::optional<int> tmdbId, std::optional<int> year = 2001, qint64 addedSecs = 0,
             QString category = {}, QString name = {})
{
    VodItem::Fields f;
    f.streamId = streamId;
    f.title = name.isEmpty() ? QStringLiteral("Film %1").arg(streamId) : name;
    f.year = year;
    f.tmdbId = tmdbId;
    // Zero stands for a film without a date of addition, which the working order puts behind the
    // dated ones of its group.
    if (addedSecs > 0)
        f.added = QDateTime::fromSecsSinceEpoch(addedSecs, Qt::UTC);
    if (!category.isEmpty())
        f.categoryId = category;
    return VodItem(f);
}

SeriesItem serie(qint64 id, QString name)
{
    SeriesItem::Fields f;
    f.seriesId = id;
    f.title = std::move(name);
    return SeriesItem(f);
}

// Both parameters are taken by value and so live in the coroutine's frame. When treiben returns
// early, the task runs on and can still set the flag, which it owns jointly.
QCoro::Task<> fertigMelden(QCoro::Task<> task, std::shared_ptr<bool> fertig)
{
    co_await std::move(task);
    *fertig = true;
}

class SammlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        m_sprache = LocaleController::instance().choice();
        LocaleController::instance().setChoice(QStringLiteral("de"));
        AppSettings &settings = AppSettings::instance();
        m_schluessel = settings.tmdbApiKey.text();
        m_automatik = settings.metadatenAutomatik;
        settings.tmdbApiKey = tmdb.key();
        settings.metadatenAutomatik = true;
        Seam<WorkloadGate>::install(&gate);
        Seam<FskCache>::install(&fsk);
        Seam<GenreCache>::install(&genres);
        QCoro::waitFor(bremse.init());
        QCoro::waitFor(daten->init());
        QCoro::waitFor(genres.init());
        // The clock counts in microseconds, hence the factor of 1000 on the milliseconds.
        scheduler.clock.setMicros(QDateTime(QDate(kJahr, 12, 16), QTime(11, 0)).toMSecsSinceEpoch() * 1000);
        // Each film the service knows by its id; searches find a film by its number, "Unbekannt…" not at all.
        tmdb.api.fallback([this](const HttpTestServer::Request &request) {
            const QString path = request.url().path();
            const QString prefix = QStringLiteral("/3/movie/");
            if (!path.startsWith(prefix))
                return HttpTestServer::Reply{404, "{}"};
            const qint64 id = path.mid(prefix.size()).toLongLong();
            // Looked up at the time of the request, so a test can set its own replies after SetUp.
            // An empty result falls through to the normal film.
            if (antwort)
                if (std::optional<HttpTestServer::Reply> eigene = antwort(id))
                    return *eigene;
            return HttpTestServer::Reply{200, filmAntwort(id)};
        });
        const auto suche = [](const HttpTestServer::Request &request) {
            const QString titel = QUrlQuery(request.url()).queryItemValue(QStringLiteral("query"));
            if (titel.startsWith(QLatin1String("Unbekannt")))
                return HttpTestServer::Reply{200, R"({"results":[]})"};
            // The last word of the title is the id found: "Film 2" gives 2 and "Serie 77" gives
            // 77. A title for a search that should succeed has to end in a number.
            const QString id = titel.section(u' ', -1);
            return HttpTestServer::Reply{
                200, QStringLiteral(R"({"results":[{"id":%1,"title":"%2","name":"%2"}]})").arg(id, titel).toUtf8()};
        };
        tmdb.answer("/search/movie", suche);
        tmdb.answer("/search/tv", suche);
        tmdb.answer("/tv/77/content_ratings", R"({"results":[{"iso_3166_1":"DE","rating":"16"}]})");
    }
    void TearDown() override
    {
        Seam<WorkloadGate>::install(nullptr);
        Seam<FskCache>::install(nullptr);
        Seam<GenreCache>::install(nullptr);
        AppSettings::instance().tmdbApiKey = m_schluessel;
        AppSettings::instance().metadatenAutomatik = m_automatik;
        LocaleController::instance().setChoice(m_sprache);
        TmdbConfig::setCurrent(m_config);
    }

    /// Lets `task` run to its end, moving the fake time on by every pause; stops early once `bis` holds.
    void treiben(QCoro::Task<> task, std::function<bool()> bis = {})
    {
        auto fertig = std::make_shared<bool>(false);
        // The task is kept in the fixture, so a pass left early by bis can go on during later
        // calls.
        m_laeufe.push_back(fertigMelden(std::move(task), fertig));
        for (;;) {
            // Replies of the fake service come in real time, pauses of the pass in fake time. The
            // wait ends when the task is done or a timer is set; with neither after 30 real
            // seconds the test fails here.
            if (!QTest::qWaitFor([&] { return *fertig || scheduler.pendingCount() > 0; }, 30000)) {
                ADD_FAILURE() << "the pass neither ended nor paused";
                return;
            }
            // At this point the pass is either finished or has a timer pending, so a return
            // through bis leaves it standing in a pause with no jump made. It also keeps the jump
            // below from reading a due time that does not exist.
            if (*fertig || (bis && bis()))
                return;
            scheduler.advanceMs(*scheduler.nextDueMs() - scheduler.clock.monotonicMs());
        }
    }

    /// The ids of the films asked for by id, in order.
    QList<qint64> gefragteFilme() const
    {
        QList<qint64> ids;
        // Splitting "/3/movie/550" at the slashes gives an empty part, "3", "movie" and "550", so
        // the id is section 3.
        for (const HttpTestServer::Request &request : tmdb.apiRequests())
            if (request.url().path().startsWith(QLatin1String("/3/movie/")))
                ids.append(request.url().path().section(u'/', 3, 3).toLongLong());
        return ids;
    }
    int suchen() const
    {
        // Counts searches for films and for series alike; each match adds 1.
        int n = 0;
        for (const HttpTestServer::Request &request : tmdb.apiRequests())
            n += request.url().path().startsWith(QLatin1String("/3/search/"));
        return n;
    }

    test::TempAppRoot root;
    FakeScheduler scheduler;
    WorkloadGate gate{&scheduler};
    AnbieterBremse bremse{&scheduler.clock};
    FskCache fsk;
    GenreCache genres;
    std::shared_ptr<ReleaseDateCache> daten = std::make_shared<ReleaseDateCache>();
    FakeTmdb tmdb;
    /// A reply of its own for the film of this service id; none answers the film.
    std::function<std::optional<HttpTestServer::Reply>(qint64)> antwort;
    // The workers hold pointers to members declared above, so they have to stay below them in
    // order to be destroyed first.
    ReleaseDateWorker filme{{&scheduler, &scheduler.clock, &bremse}};
    SeriesFskWorker serien{{&scheduler, &scheduler.clock, &bremse}};

private:
    TmdbConfig m_config;
    QString m_sprache;
    QString m_schluessel;
    bool m_automatik = false;
    // Declared last, so the kept tasks are destroyed before the workers whose passes they belong
    // to.
    std::vector<QCoro::Task<>> m_laeufe;
};

TEST(FilmWorkingOrder, ThisYearsAndCinemaFilmsComeFirstNewestAdditionFirst)
{
    const QSet<QString> kino =
        ReleaseDateWorker::kinoKategorien({{QStringLiteral("1"), QStringLiteral("DE | Kino Highlights")},
                                           {QStringLiteral("2"), QStringLiteral("NEU IM DEZEMBER")},
                                           {QStringLiteral("3"), QStringLiteral("Kinder")},
                                           {QStringLiteral("4"), QStringLiteral("Latest Releases")},
                                           {QStringLiteral("5"), QStringLiteral("Cinéma")}});
    // Upper case does not matter, as category 2 shows. "Kinder" is not taken for "Kino" despite
    // its beginning, and the accented "Cinéma" is not matched.
    EXPECT_EQ(kino, (QSet<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));

    // Films 3 and 6 are from this year and film 4 is in cinema category 1, so they form the first
    // group, sorted by addition as 4, 3, 6. The rest follows as 5, 1, 2. Films 6 and 2 have no
    // date of addition and close their groups.
    const QList<VodItem> ordnung = ReleaseDateWorker::reihenfolge(
        {film(1, {}, 2001, 100), film(2, {}, 2001), film(3, {}, kJahr, 50), film(4, {}, 2001, 300, QStringLiteral("1")),
         film(5, {}, 2001, 200), film(6, {}, kJahr)},
        kJahr, kino);
    QList<qint64> ids;
    for (const VodItem &f : ordnung)
        ids.append(f.streamId());
    EXPECT_EQ(ids, (QList<qint64>{4, 3, 6, 5, 1, 2}));
}

TEST_F(SammlerTest, WithoutAKeyNothingIsAskedAndTheFilmCollectorSaysWhy)
{
    test::LogNotes notes;
    AppSettings::instance().tmdbApiKey = QString();
    treiben(filme.ensureStarted({film(1, 550)}, daten));
    treiben(serien.ensureStarted({serie(7, QStringLiteral("Serie 77"))}));
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
    // No value means that no pass took place, which differs from a finished pass whose progress
    // stays visible.
    EXPECT_FALSE(filme.progress().value().has_value());
    EXPECT_FALSE(serien.progress().value().has_value());
    EXPECT_TRUE(notes.lines().contains(QStringLiteral(
        "Filmdaten-Sammler: kein TMDB-Schluessel \u2014 nichts zu sammeln (der Anbieter wird nicht gefragt).")));
    EXPECT_FALSE(gate.manualRun());
}

TEST_F(SammlerTest, AnAutomaticPassWorks400InWorkingOrderAFullRunAllWhilePlaying)
{
    QList<VodItem> katalog;
    // Each tenth film is from this year, 100 in all, and a higher number means a later addition.
    // The service ids are 10,000 above the stream ids, so a mix-up of the two would show.
    for (int i = 1; i <= 1000; ++i)
        katalog.append(film(i, 10'000 + i, i % 10 == 0 ? kJahr : 2001, 1'700'000'000 + i));
    QList<std::optional<ReleaseWorkerProgress>> stufen;
    QObject::connect(&filme.progress(), &ObservableSignal::changed, [&] { stufen.append(filme.progress().value()); });

    treiben(filme.ensureStarted(katalog, daten));
    const QList<qint64> gefragt = gefragteFilme();
    ASSERT_EQ(gefragt.size(), 400);
    // This year's films first, then the rest, each newest addition first; the two of a batch in either order.
    QList<qint64> erwartet;
    // The 100 films of this year come as 1000, 990 down to 10. The other 300 start at 999 and
    // leave out the tens, so the last film asked for is 667.
    for (int i = 1000; i >= 10; i -= 10)
        erwartet.append(10'000 + i);
    for (int i = 999; erwartet.size() < 400; --i)
        if (i % 10)
            erwartet.append(10'000 + i);
    for (qsizetype b = 0; b < 400; b += 2)
        EXPECT_EQ(QSet<qint64>({gefragt[b], gefragt[b + 1]}), QSet<qint64>({erwartet[b], erwartet[b + 1]})) << b;
    EXPECT_EQ(suchen(), 0) << "films with the provider's service id are never searched";
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{400, 400, false}));
    // Steps at 30, 60 and so on up to 390 make 13. The batch that reaches 400 reports once more,
    // and the end reports the same count as no longer running.
    EXPECT_EQ(stufen.size(), 1 + 13 + 1 + 1) << "start, every 30 films, the last batch and the end";
    EXPECT_EQ(daten->dateFor(1000), QDate(2024, 5, 1));
    EXPECT_EQ(fsk.movieFsk(1000), 12);
    EXPECT_EQ(genres.genreFor(1000), QStringLiteral("Drama"));

    // Playback is started first, so the run below shows that a full run does not wait for its end.
    gate.playbackStarted();
    treiben(filme.runFull(katalog, daten, {}));
    // The full run has no limit of 400 and asks for the 600 films still absent: 400 and 600 give
    // 1000. Its progress counts those 600 and not the whole catalogue.
    EXPECT_EQ(gefragteFilme().size(), 1000);
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{600, 600, false}));
    EXPECT_FALSE(gate.manualRun()) << "the full run gives the flag back";
}

TEST_F(SammlerTest, AnUnknownFilmKeepsEmptyEntriesAndIsNotAskedAgain)
{
    // Neither film has a service id, so both go through the search. The first title begins with
    // "Unbekannt" and finds nothing, the second is "Film 2" and finds id 2.
    treiben(filme.ensureStarted({film(1, {}, 2001, 0, {}, QStringLiteral("Unbekannt")), film(2, {}, 2001)}, daten));
    EXPECT_TRUE(daten->has(1));
    EXPECT_EQ(daten->dateFor(1), std::nullopt);
    // The three caches each note the search that found nothing, here as -1. These entries are what
    // keeps the second pass below from asking again.
    EXPECT_EQ(fsk.lookup(QStringLiteral("m1")), -1);
    EXPECT_TRUE(genres.has(1));
    EXPECT_EQ(genres.genreFor(1), std::nullopt);
    EXPECT_EQ(fsk.movieFsk(2), 12) << "a film found by its title";
    const qsizetype gefragt = tmdb.apiRequests().size();
    treiben(filme.ensureStarted({film(1, {}, 2001, 0, {}, QStringLiteral("Unbekannt")), film(2, {}, 2001)}, daten));
    EXPECT_EQ(tmdb.apiRequests().size(), gefragt);
    EXPECT_FALSE(filme.progress().value().has_value()) << "nothing to do shows no progress";
}

TEST_F(SammlerTest, AFailureInBothSweepsWaits30MinutesOneInTheFirstOnlyIsDoneInTheSecond)
{
    int versuche4 = 0;
    antwort = [&](qint64 id) -> std::optional<HttpTestServer::Reply> {
        // Film 3 fails at each request. The counter for film 4 rises only when film 4 is asked
        // for, so its first request fails and its second succeeds.
        if (id == 3 || (id == 4 && ++versuche4 == 1))
            return HttpTestServer::Reply{500, R"({"status_code":11})"};
        return std::nullopt;
    };
    const QList<VodItem> liste = {film(1, 1), film(3, 3), film(4, 4)};
    treiben(filme.ensureStarted(liste, daten));
    const QList<qint64> gefragt = gefragteFilme();
    // Film 1 is asked for once, films 3 and 4 once in each sweep, which makes five.
    EXPECT_EQ(gefragt.size(), 5);
    EXPECT_EQ(gefragt.count(3), 2);
    EXPECT_EQ(gefragt.count(4), 2);
    EXPECT_EQ(fsk.movieFsk(4), 12);
    EXPECT_FALSE(daten->has(3));
    // Film 3 counts as worked on although it failed twice, so the pass still ends at 3 of 3.
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{3, 3, false}));

    // Ten seconds short of the 30 minutes, a margin for the pauses of the passes. The 20 seconds
    // further down then lead past the limit.
    scheduler.advanceMs(30 * 60 * 1000 - 10'000);
    treiben(filme.ensureStarted(liste, daten));
    EXPECT_EQ(gefragteFilme().size(), 5) << "within 30 minutes the film is left alone";
    scheduler.advanceMs(20'000);
    treiben(filme.ensureStarted(liste, daten));
    // The two additional requests are film 3 again, once in each sweep of the new pass.
    EXPECT_EQ(gefragteFilme().size(), 7);
}

TEST_F(SammlerTest, A429PausesTheServiceAbortsWithItsNoteAndSavesTheCaches)
{
    test::LogNotes notes;
    antwort = [](qint64 id) -> std::optional<HttpTestServer::Reply> {
        if (id == 5)
            return HttpTestServer::Reply{429, R"({"status_code":25})", {{"Retry-After", "1"}}};
        return std::nullopt;
    };
    treiben(filme.ensureStarted({film(1, 1), film(2, 2), film(5, 5), film(6, 6), film(7, 7)}, daten));
    EXPECT_TRUE(bremse.pausiertAuf(BremsSpur::tmdb));
    // The batches are 1 and 2, then 5 and 6, then 7. The refusal falls into the second batch,
    // which is not counted, so the progress stops at 2 of 5.
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{2, 5, false}));
    EXPECT_FALSE(gefragteFilme().contains(7)) << "no batch after the abort";
    const QStringList zeilen = notes.lines();
    EXPECT_TRUE(std::any_of(zeilen.cbegin(), zeilen.cend(), [](const QString &z) {
        // The beginning is 44 characters long, so more than 45 means that a reason follows the
        // colon.
        return z.startsWith(QLatin1String("Filmdaten-Sammler abgebrochen nach 2 von 5: ")) && z.size() > 45;
    })) << zeilen.join(u'\n').toStdString();
    // A fresh cache reads from the file, so it shows what was saved and not what the pass holds in
    // memory.
    ReleaseDateCache gelesen;
    QCoro::waitFor(gelesen.init());
    EXPECT_TRUE(gelesen.has(1)) << "the caches were saved";

    const qsizetype gefragt = tmdb.apiRequests().size();
    // The reply asked for a wait of one second, yet the pause still holds 29 minutes later, for
    // the series collector as well.
    scheduler.advanceMs(29 * 60 * 1000);
    treiben(filme.ensureStarted({film(8, 8)}, daten));
    treiben(serien.ensureStarted({serie(9, QStringLiteral("Serie 9"))}));
    EXPECT_EQ(tmdb.apiRequests().size(), gefragt) << "no pass starts while the service is paused";
    // The attempt during the pause has also cleared the 2 of 5 left by the aborted pass.
    EXPECT_FALSE(filme.progress().value().has_value());
}

TEST_F(SammlerTest, StopEndsThePassAfterItsBatchAndAFullRunStopsAnAutomaticOne)
{
    QList<VodItem> katalog;
    for (int i = 1; i <= 10; ++i)
        katalog.append(film(i, i));
    // Returns during the pause after the first batch, with two films asked for and the pass still
    // open.
    treiben(filme.ensureStarted(katalog, daten), [&] { return gefragteFilme().size() >= 2; });
    filme.stop();
    // The pass is waiting on a fake timer and ends only once the time moves on, so stop alone
    // would not be enough here.
    scheduler.advanceMs(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !filme.laeuft(); }, 30000));
    EXPECT_EQ(gefragteFilme().size(), 2);
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{2, 10, false}));

    treiben(filme.ensureStarted(katalog, daten), [&] { return gefragteFilme().size() >= 6; });
    // The automatic pass is still open, with six of the ten films asked for. The full run takes
    // its place and has four left to do, hence 4 of 4 below.
    treiben(filme.runFull(katalog, daten, {}));
    EXPECT_EQ(fsk.movieFsk(10), 12);
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{4, 4, false}))
        << "the full run did what the stopped pass left";
}

// Films and series together beyond the caches' bound: the bound follows the catalogue, so that a second full run
// over the same catalogue asks the service for nothing, nor does a run after a restart, whose caches read back what
// the files hold beyond their standard bound.
TEST_F(SammlerTest, ACatalogueBeyondTheCachesBoundIsCollectedOnce)
{
    QList<VodItem> katalog;
    for (int i = 1; i <= 60; ++i)
        katalog.append(film(i, 10'000 + i));
    // All 30 series share the title "Serie 77", so each search leads to the one rated series. With
    // the 60 films the ratings cache has to hold 90 entries, against a standard bound of 40.
    QList<SeriesItem> serienKatalog;
    for (int i = 1; i <= 30; ++i)
        serienKatalog.append(serie(100 + i, QStringLiteral("Serie 77")));
    // Standard bound 40, files read up to 400 entries.
    const auto laufen = [&](int laeufe, bool erstesMalGesammelt) {
        // Each call builds new caches and workers, so a second call knows just what the files of
        // the first one hold.
        FskCache kleineFsk(40, 400);
        GenreCache kleineGenres(40, 400);
        auto kleineDaten = std::make_shared<ReleaseDateCache>(40, 400);
        QCoro::waitFor(kleineFsk.init());
        QCoro::waitFor(kleineGenres.init());
        QCoro::waitFor(kleineDaten->init());
        Seam<FskCache>::install(&kleineFsk);
        Seam<GenreCache>::install(&kleineGenres);
        ReleaseDateWorker neueFilme{{&scheduler, &scheduler.clock, &bremse}};
        SeriesFskWorker neueSerien{{&scheduler, &scheduler.clock, &bremse}};
        for (int lauf = 0; lauf < laeufe; ++lauf) {
            SCOPED_TRACE(lauf);
            const qsizetype vorher = tmdb.apiRequests().size();
            treiben(neueFilme.runFull(katalog, kleineDaten, {}));
            treiben(neueSerien.runFull(serienKatalog));
            // The very first run has to collect, so the check begins with its repetition. After a
            // restart even the first run must not send a request.
            if (lauf > 0 || erstesMalGesammelt) {
                EXPECT_EQ(tmdb.apiRequests().size(), vorher) << "everything was collected in the first run";
            }
            for (int i = 1; i <= 60; ++i)
                ASSERT_TRUE(kleineFsk.hasMovie(i) && kleineGenres.has(i) && kleineDaten->has(i)) << i;
            for (int i = 101; i <= 130; ++i)
                ASSERT_TRUE(kleineFsk.hasSeries(i)) << i;
        }
        Seam<FskCache>::install(&fsk);
        Seam<GenreCache>::install(&genres);
    };
    {
        SCOPED_TRACE("first start");
        laufen(2, false);
    }
    {
        SCOPED_TRACE("after a restart");
        laufen(1, true);
    }
}

// Series 1 is found as 77 and rated 16. Series 2 is not found and keeps an entry without a rating,
// so that it counts as done.
TEST_F(SammlerTest, TheSeriesCollectorStoresRatingsAndRaisesItsGeneration)
{
    treiben(serien.ensureStarted({serie(1, QStringLiteral("Serie 77")), serie(2, QStringLiteral("Unbekannt"))}));
    EXPECT_EQ(fsk.seriesFsk(1), 16);
    EXPECT_TRUE(fsk.hasSeries(2));
    EXPECT_EQ(fsk.seriesFsk(2), std::nullopt);
    // The generation is a counter that the pass raises more than once, so the check sets a lower
    // limit and not an exact number.
    EXPECT_GE(serien.generation().value(), 2) << "at the progress step and after the sweeps";
    EXPECT_EQ(serien.progress().value(), (ReleaseWorkerProgress{2, 2, false}));
}

} // namespace sammler_test
