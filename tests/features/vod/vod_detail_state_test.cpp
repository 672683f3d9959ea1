/*
 * Opens a film's detail page without a user interface and checks what it shows, stores and
 * requests. The fixture hands the page fakes for time, provider details, film list and metadata
 * service, and installs the gate, caches and sync as process-wide instances. A typical test opens
 * a page, answers its details request, advances the fake clock and then lets real loopback and
 * coroutine work settle before it looks. Both steps matter: the clock decides when a job may
 * start, the event loop when its answer arrives. A separate plain test covers the running-time
 * text.
 */
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/download_kontingent.h"
#include "core/recording/recording_service.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "core/xtream/vod_library.h"
#include "features/vod/vod_detail_state.h"
#include "support/counting_gate.h"
#include "support/fake_profiles.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/gated_calls.h"
#include "support/hanging_sync.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Sets neither a genre nor a film-metadata id, so tests about those fill VodItem::Fields
// themselves. The URL points at loopback and differs by id.
VodItem zustandsFilm(qint64 id, const QString &name, std::optional<int> jahr = std::nullopt, bool adult = false)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.year = jahr;
    f.adult = adult;
    f.url = u"http://127.0.0.1:9/movie/u/p/%1.mkv"_s.arg(id);
    return VodItem(f);
}

// Keeps the list's order, so a comparison with the expected ids checks the ranking as well as the
// selection.
QList<qint64> zustandsIds(const QList<VodItem> &filme)
{
    QList<qint64> r;
    for (const VodItem &f : filme)
        r << f.streamId();
    return r;
}

// Whether the cast request failed, once it has ended.
QCoro::Task<> besetzungFolgen(QCoro::Task<QList<Person>> anfrage, std::optional<bool> &gescheitert)
{
    // Until one of the two branches is reached, gescheitert stays empty, which lets a caller tell
    // a pending request from a finished one. It is a reference, so the caller's variable has to
    // outlive this coroutine.
    try {
        co_await std::move(anfrage);
        gescheitert = false;
    } catch (const std::exception &) {
        gescheitert = true;
    }
}

/// The page's surroundings: fake time, a film list, the film-metadata service on loopback and counting stand-ins
/// for the workload gate and the caches.
class VodDetailStateTest : public ::testing::Test
{
protected:
    // If the server does not start, the fatal assertion leaves before anything is installed;
    // GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        WorkloadGate::install(&gate);
        FskCache::install(&fsk);
        GenreCache::install(&genres);
        SyncService::install(&sync);
    }
    void TearDown() override
    {
        // Ends the details requests a test left unanswered while the fixture's members still
        // exist. After that the installed pointers are cleared, since they point into this fixture
        // and the next test builds a new one.
        details.answerOpen(ProviderResult<VodItem>::failed({u"Ende"_s}));
        WorkloadGate::install(nullptr);
        FskCache::install(nullptr);
        GenreCache::install(nullptr);
        SyncService::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Returns a page that is already started, so its first requests are under way. The page gets
    // pointers to fixture members, which is why tests keep it in a local that dies before the
    // fixture. Without mitSchluessel the metadata client stays as the environment's default has
    // it.
    std::unique_ptr<VodDetailState> oeffnen(const VodItem &f, bool autoPlay = false, bool mitSchluessel = true,
                                            QHash<QString, QString> kategorien = {})
    {
        VodDetailUmgebung umgebung;
        umgebung.details = details.fn();
        umgebung.bibliothek = &bibliothek;
        if (mitSchluessel)
            umgebung.tmdb = TmdbClient(tmdb.key(), tmdb.config(), &scheduler);
        umgebung.scheduler = &scheduler;
        // Copied at this moment: a test that wants a recording service sets aufnahmen before it
        // opens the page.
        umgebung.aufnahmen = aufnahmen;
        auto state = std::make_unique<VodDetailState>(f, XtreamClient(XtreamConfig{}), autoPlay, std::move(kategorien),
                                                      std::move(umgebung));
        state->start();
        return state;
    }

    // Lets the answers of loopback servers and finished futures arrive.
    void ruhen() { ASSERT_TRUE(letWorkUnderWayEnd()); }

    // Declared first, so the temporary root is built before the caches and services below and
    // removed after them.
    TempAppRoot root;
    FakeScheduler scheduler;
    FakeTmdb tmdb;
    CountingGate gate;
    FskCache fsk;
    GenreCache genres;
    HangingSync sync;
    GatedCalls<VodItem, ProviderResult<VodItem>> details;
    RecordingService *aufnahmen = nullptr;
    // Read whenever the library loads, not when it is built. A test that changes it after a load
    // calls bibliothek.refresh() so the new content counts.
    QList<VodItem> liste;
    bool listeFehlt = false;
    // Reads liste and listeFehlt through this; being declared after both, the library is destroyed
    // before them.
    VodLibrary bibliothek{[this]() -> QCoro::Task<ProviderResult<QList<VodItem>>> {
        if (listeFehlt)
            co_return ProviderResult<QList<VodItem>>::failed({u"kaputt"_s});
        co_return ProviderResult<QList<VodItem>>{liste};
    }};
};

// For the film of 1990, 1989 and 1991 are one year off and count, a missing year counts too, and
// 2002 is out. Case and quality words do not matter for the name, but "Solo 2" is another film
// than "Solo". Equal qualities keep the list's order, as ids 1 and 4 show.
TEST_F(VodDetailStateTest, QualityVariantsAreNamesakesWithinAYearBestFirstAndOnlyWhenThereAreTwo)
{
    const struct
    {
        const char *fall;
        VodItem geoeffnet;
        QList<VodItem> liste;
        QList<qint64> varianten;
        QStringList labels;
    } faelle[] = {
        {"FHD and 4K namesakes",
         zustandsFilm(1, u"Heat"_s, 1995),
         {zustandsFilm(1, u"Heat"_s, 1995), zustandsFilm(2, u"Heat FHD"_s, 1995), zustandsFilm(3, u"HEAT 4K"_s, 1995),
          zustandsFilm(9, u"Heaven"_s)},
         {3, 2, 1},
         {u"4K"_s, u"FHD"_s, u"Standard"_s}},
        {"1989, 1991 and no year, not 2002",
         zustandsFilm(1, u"Jahrgang"_s, 1990),
         {zustandsFilm(1, u"Jahrgang"_s, 1990), zustandsFilm(2, u"Jahrgang HD"_s, 1989),
          zustandsFilm(3, u"Jahrgang SD"_s, 1991), zustandsFilm(4, u"Jahrgang"_s),
          zustandsFilm(5, u"Jahrgang FHD"_s, 2002)},
         {2, 3, 1, 4},
         {u"HD"_s, u"SD"_s, u"Standard"_s, u"Standard"_s}},
        {"only itself",
         zustandsFilm(1, u"Solo"_s, 2000),
         {zustandsFilm(1, u"Solo"_s, 2000), zustandsFilm(2, u"Solo 2"_s, 2000)},
         {},
         {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        liste = f.liste;
        // The library is shared by all rows, so it has to load again or a page could see the
        // previous row's films.
        bibliothek.refresh();
        const auto state = oeffnen(f.geoeffnet, false, false);
        ruhen();
        EXPECT_EQ(zustandsIds(state->varianten()), f.varianten);
        QStringList labels;
        for (const VodItem &v : state->varianten())
            labels << state->qualitaet(v);
        EXPECT_EQ(labels, f.labels);
        // A row without variants ends here, because first() needs a list that is not empty.
        if (state->varianten().isEmpty())
            continue;
        // In the first row this moves the active film from id 1, the one opened, to id 3, the 4K
        // one.
        state->waehleVariante(state->varianten().first());
        EXPECT_EQ(state->aktiv().streamId(), f.varianten.first());
    }

    listeFehlt = true;
    bibliothek.refresh();
    const auto ohneListe = oeffnen(zustandsFilm(1, u"Heat"_s, 1995), false, false);
    ruhen();
    EXPECT_TRUE(ohneListe->varianten().isEmpty()) << "a failing film list gives no variants";
}

TEST_F(VodDetailStateTest, AKidsProfileSeesOnlyVariantsItMayWatch)
{
    FakeProfiles profile;
    profile.liste = {testProfil(u"Mia"_s, {}, true)};
    // The limit is inclusive: film 2 is rated exactly 12 and stays. Film 3 is rated 6 but flagged
    // adult, film 4 is rated 16 and film 5 has no rating at all, so these three drop out.
    profile.liste[0].maxFsk = 12;
    profile.aktiv = u"mia"_s;
    ProfileManager::install(&profile);
    fsk.putMovie(1, 6);
    fsk.putMovie(2, 12);
    fsk.putMovie(3, 6);
    fsk.putMovie(4, 16);
    liste = {zustandsFilm(1, u"Tiere"_s, 2010), zustandsFilm(2, u"Tiere HD"_s, 2010),
             zustandsFilm(3, u"Tiere 4K"_s, 2010, true), zustandsFilm(4, u"Tiere FHD"_s, 2010),
             zustandsFilm(5, u"Tiere SD"_s, 2010)};

    const auto state = oeffnen(liste.first(), false, false);
    ruhen();
    EXPECT_EQ(zustandsIds(state->varianten()), (QList<qint64>{2, 1})) << "no adult, higher-rated or unrated namesake";
}

// The opened film carries no metadata id; 77 comes with the details answer, and the lookups use
// it. The results are stored under the stream id 7 instead.
TEST_F(VodDetailStateTest, TheLateJobsWaitTwoSecondsThenFillCastRatingGenreAndTrailer)
{
    tmdb.answer("/movie/77/credits", R"({"cast":[{"id":1,"name":"Ana","character":"Eva"}]})");
    tmdb.answer("/movie/77/release_dates",
                R"({"results":[{"iso_3166_1":"DE","release_dates":[{"certification":"12","type":3}]}]})");
    tmdb.answer("/movie/77/videos", R"({"results":[{"site":"YouTube","key":"abcdefghijk","type":"Trailer"}]})");
    VodItem::Fields f;
    f.streamId = 7;
    f.title = u"Heat"_s;
    const auto state = oeffnen(VodItem(f));
    EXPECT_EQ(gate.gestartet, 1);
    VodItem::Fields mit = f;
    mit.tmdbId = 77;
    // The blanks around the genre are deliberate: the cache is expected to hold "Krimi" without
    // them.
    mit.genre = u"  Krimi "_s;
    details.answer(0, {VodItem(mit)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->detailsFertig(); }));
    EXPECT_EQ(state->anzeige().tmdbId(), 77);

    // Stops one millisecond short of the wait, so that the single millisecond further down proves
    // the exact limit.
    scheduler.advanceMs(VodDetailState::kMetadatenWarteMs - 1);
    ruhen();
    EXPECT_TRUE(tmdb.apiRequests().isEmpty()) << "nothing is asked before the wait";
    scheduler.advanceMs(1);
    // The clock only releases the jobs; their answers come over real loopback sockets, so the test
    // has to wait for them in the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->trailerKey().has_value() && fsk.hasMovie(7); }));
    EXPECT_EQ(state->trailerKey(), u"abcdefghijk"_s) << "the first key when none is embeddable";
    EXPECT_EQ(fsk.movieFsk(7), 12);
    EXPECT_EQ(state->fsk(), 12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return genres.has(7); }));
    EXPECT_EQ(genres.genreFor(7), u"Krimi"_s);
    const QList<Person> besetzung = QCoro::waitFor(state->besetzung());
    ASSERT_EQ(besetzung.size(), 1);
    EXPECT_EQ(besetzung.first().name, u"Ana"_s);
}

// One round reports playback after five seconds, the other never does and has to run into the time
// limit. From then on both must wait kNachSpielenMs before the first request.
TEST_F(VodDetailStateTest, WithAutoPlayTheJobsWaitForTheFirstPlayingOrTwentySecondsAndThreeMore)
{
    for (const bool spielt : {true, false}) {
        SCOPED_TRACE(spielt);
        VodItem::Fields f;
        // Each round has its own ids, so a rating cached or a request counted in the first cannot
        // pass for one of the second.
        f.streamId = spielt ? 8 : 9;
        f.title = u"Ronin"_s;
        f.tmdbId = spielt ? 88 : 99;
        const QByteArray pfad = "/3/movie/" + QByteArray::number(*f.tmdbId);
        // Counts by path prefix, so that the film itself and sub-paths such as its credits are
        // both included.
        const auto gefragt = [&] {
            qsizetype n = 0;
            for (const HttpTestServer::Request &r : tmdb.apiRequests())
                n += r.target.startsWith(pfad);
            return n;
        };
        const auto state = oeffnen(VodItem(f), true);
        // The list of requests grows over the rounds, so the newest one is answered: index 0
        // first, then 1.
        details.answer(details.asked.size() - 1, {VodItem(f)});
        scheduler.advanceMs(5'000);
        ruhen();
        EXPECT_EQ(gefragt(), 0);
        if (spielt)
            state->wiedergabeBegonnen();
        else
            scheduler.advanceMs(VodDetailState::kErstesSpielenMs - 5'000);
        // Settles the start or the expired limit before time moves again, so that the following
        // wait is counted from here.
        ruhen();
        scheduler.advanceMs(VodDetailState::kNachSpielenMs - 1);
        ruhen();
        EXPECT_EQ(gefragt(), 0);
        scheduler.advanceMs(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gefragt() > 0; }));
    }
}

// The film has no metadata id and the failed details bring none. The page therefore falls back to
// the opened film, finds variants from the list alone and sends no metadata request, although a
// key is configured.
TEST_F(VodDetailStateTest, FailedDetailsShowTheFilmItselfWhileVariantsStillComeAndTheCastFails)
{
    liste = {zustandsFilm(4, u"Alien"_s, 1979), zustandsFilm(5, u"Alien FHD"_s, 1979)};
    const auto state = oeffnen(liste.first());
    details.answer(0, ProviderResult<VodItem>::failed({u"Zeitüberschreitung"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->detailsFertig(); }));
    EXPECT_EQ(state->detailFehler(), u"Zeitüberschreitung"_s);
    EXPECT_EQ(state->anzeige().title(), u"Alien"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->varianten().size() == 2; }));
    scheduler.advanceMs(VodDetailState::kMetadatenWarteMs);
    // Declared before the detached start and still alive when the wait below ends, as the
    // coroutine writes its outcome here.
    std::optional<bool> gescheitert;
    startDetached(besetzungFolgen(state->besetzung(), gescheitert));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gescheitert.has_value(); }));
    EXPECT_EQ(gescheitert, true) << "the cast row shows its error";
    ruhen();
    EXPECT_FALSE(fsk.hasMovie(4)) << "no lookup without details";
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
}

TEST_F(VodDetailStateTest, APageClosedWhileItsDetailsLoadChangesNothingAndCountsOneStop)
{
    auto state = oeffnen(zustandsFilm(6, u"Kurz"_s));
    QSignalSpy geaendert(state.get(), &VodDetailState::changed);
    EXPECT_EQ(gate.gestartet, 1);
    // Destroys the page while its details request is still open; the gate has to be released at
    // this point, not when the answer comes.
    state.reset();
    EXPECT_EQ(gate.gestoppt, 1);
    VodItem::Fields f;
    f.streamId = 6;
    f.title = u"Kurz"_s;
    // Genre and metadata id are filled in so that a job surviving the page would have something to
    // store and to request.
    f.genre = u"Drama"_s;
    f.tmdbId = 66;
    details.answer(0, {VodItem(f)});
    // Adds up both autoplay waits, so that a timer left behind by the page would come due now.
    scheduler.advanceMs(VodDetailState::kErstesSpielenMs + VodDetailState::kNachSpielenMs);
    ruhen();
    EXPECT_FALSE(genres.has(6));
    EXPECT_FALSE(fsk.hasMovie(6));
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
    EXPECT_EQ(gate.gestoppt, 1);
}

// The details stay unanswered and the sync does not finish by itself, which leaves the time limit
// as the cause of the last change.
TEST_F(VodDetailStateTest, TheSyncCheckIsBoundedToThreeSeconds)
{
    const auto state = oeffnen(zustandsFilm(9, u"Sync"_s), false, false);
    QSignalSpy geaendert(state.get(), &VodDetailState::changed);
    EXPECT_EQ(sync.gefragt, 1);
    scheduler.advanceMs(VodDetailState::kAbgleichFristMs - 1);
    ruhen();
    // Taken after settling, so changes from opening the page are already counted and only a later
    // one passes.
    const qsizetype vorher = geaendert.size();
    scheduler.advanceMs(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return geaendert.size() > vorher; }));
}

// The service names part two, of 2004, as the successor. A provider film of the same year under
// another title is not enough. Later ids 3 and 4 match, with 2005 still within a year, while id 5
// of 2010 does not; the 4K version comes first. The clock never moves, so this lookup does not
// depend on the metadata wait.
TEST_F(VodDetailStateTest, TheNextPartIsOfferedOnlyWhenTheProviderHasIt)
{
    tmdb.answer("/movie/31", R"({"id":31,"belongs_to_collection":{"id":10}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":31,"title":"Teil Eins","release_date":"2001-01-01"},
        {"id":32,"title":"Teil Zwei","release_date":"2004-05-01"}]})");
    VodItem::Fields f;
    f.streamId = 1;
    f.title = u"Teil Eins"_s;
    f.tmdbId = 31;
    const auto state = oeffnen(VodItem(f));
    details.answer(0, {VodItem(f)});

    liste = {VodItem(f), zustandsFilm(2, u"Teil Drei"_s, 2004)};
    bibliothek.refresh();
    EXPECT_FALSE(QCoro::waitFor(state->naechsterTeil()).has_value()) << "unknown to the provider";

    liste << zustandsFilm(3, u"Teil Zwei"_s, 2004) << zustandsFilm(4, u"Teil Zwei 4K"_s, 2005)
          << zustandsFilm(5, u"Teil Zwei"_s, 2010);
    // The same page is asked again after the reload, so an earlier empty answer must not stick.
    bibliothek.refresh();
    const std::optional<VodDetailState::NaechsterTeil> teil = QCoro::waitFor(state->naechsterTeil());
    ASSERT_TRUE(teil);
    EXPECT_EQ(teil->titel, u"Teil Zwei"_s);
    EXPECT_EQ(zustandsIds(teil->kandidaten), (QList<qint64>{4, 3}));
}

// The provider already has the announced third part, which the service lists without a date: nothing follows it,
// and least of all the collection's first film.
TEST_F(VodDetailStateTest, AnAnnouncedPartWithoutADateHasNoNextPart)
{
    // The date is empty here and absent in the collection. Both earlier parts are in the
    // provider's list below, so sorting an undated part to the front would wrongly offer one of
    // them.
    tmdb.answer("/movie/33", R"({"id":33,"release_date":"","belongs_to_collection":{"id":10}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":31,"title":"Teil Eins","release_date":"2001-01-01"},
        {"id":32,"title":"Teil Zwei","release_date":"2004-05-01"},{"id":33,"title":"Teil Drei"}]})");
    VodItem::Fields f;
    f.streamId = 6;
    f.title = u"Teil Drei"_s;
    f.tmdbId = 33;
    const auto state = oeffnen(VodItem(f));
    details.answer(0, {VodItem(f)});
    liste = {VodItem(f), zustandsFilm(1, u"Teil Eins"_s, 2001), zustandsFilm(2, u"Teil Zwei"_s, 2004)};
    bibliothek.refresh();
    EXPECT_FALSE(QCoro::waitFor(state->naechsterTeil()).has_value());
}

// The recordings folder cannot be made: the start names that reason, so that the page never blames the quota.
TEST_F(VodDetailStateTest, ADownloadThatCannotStartGivesItsReason)
{
    class OhneOrdner final : public RecordingService
    {
    public:
        using RecordingService::RecordingService;
        // An empty path stands for a folder that could not be made.
        QCoro::Task<QString> recordingsDirectory() override { co_return QString(); }
    };
    // The quota, the service and then the page are declared in this order, so that each is
    // destroyed before what it points to.
    DownloadKontingent kontingent{&scheduler.clock};
    OhneOrdner dienst(RecordingService::Umgebung{&scheduler.clock, &scheduler, &kontingent, 30'000});
    aufnahmen = &dienst;
    const VodItem film = zustandsFilm(6, u"Ohne Ordner"_s, 2020);
    const auto state = oeffnen(film, false, false);
    details.answer(0, {film});
    const RecordingStart start = QCoro::waitFor(state->herunterladen());
    EXPECT_EQ(start.task, nullptr);
    EXPECT_FALSE(start.fehler.isEmpty()) << "the folder's failure, not an empty quota answer";
    EXPECT_EQ(state->download(), nullptr);
}

// Takes seconds and cuts off the rest: 3599 is 59 minutes and 59 seconds and gives 59. Hours are
// left out when there are none, whereas zero minutes after full hours are still written.
TEST(VodDetailLabels, RunningTime)
{
    EXPECT_EQ(VodDetailState::laufzeitLabel(5400), u"1 Std. 30 Min."_s);
    EXPECT_EQ(VodDetailState::laufzeitLabel(3599), u"59 Min."_s);
    EXPECT_EQ(VodDetailState::laufzeitLabel(7200), u"2 Std. 0 Min."_s);
}

} // namespace
