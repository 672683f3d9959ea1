/*
 * Opens the page of one actor's films and checks which films of the provider's list it shows, in
 * which order, and how it moves to and from film pages. The fixture runs loopback servers for the
 * film metadata, the provider and the posters, points the process-wide settings at them and puts a
 * plain root page into the Navigator. A page takes the person's credits, matches them with the
 * provider's list and publishes the outcome in ergebnis(), which the tests wait for before they
 * look at labels or tiles. Answers and caches have to be set before a page is opened, since the
 * page loads on its own from then on.
 */
#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/tmdb_config.h"
#include "core/profiles/profile_manager.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/vod_library.h"
#include "features/shared/cast_strip.h"
#include "features/vod/film_kachel_modell.h"
#include "features/vod/film_raster.h"
#include "features/vod/film_seiten.h"
#include "features/vod/person_movies_screen.h"
#include "features/vod/vod_detail_screen.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/fake_tmdb.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/work_under_way.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Encodes a picture of one flat colour in memory. The buffer has to be open for writing before
// save() can put the PNG into the byte array. Two colours keep the two posters apart in the saved
// pictures.
QByteArray personPosterPng(const QColor &farbe)
{
    QImage bild(200, 300, QImage::Format_RGB32);
    bild.fill(farbe);
    QByteArray png;
    QBuffer puffer(&png);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return png;
}

// Fifty credits of the person: "The Long Road" (German "Der lange Weg") of 2004, "Die Brücke am Fluss!" without a
// date, "Tiefsee" of 2021 and 47 films the provider does not have.
QByteArray personCredits()
{
    // The opening text ends after the third film with the array still open, so each film added
    // below brings its own leading comma and the return closes the array and the object.
    QByteArray cast = R"({"cast":[{"id":1,"title":"The Long Road","original_title":"Der lange Weg",)"
                      R"("release_date":"2004-05-01"},{"id":2,"title":"Die Brücke am Fluss!"},)"
                      R"({"id":3,"title":"Tiefsee","release_date":"2021-03-05"})";
    // Ids 100 to 146 keep clear of ids 1 to 3, and 3 + 47 gives the 50 that the header counts.
    for (int i = 0; i < 47; ++i)
        cast += R"(,{"id":)" + QByteArray::number(100 + i) + R"(,"title":"Fremder Film )" + QByteArray::number(i) +
                R"(","release_date":"1990-01-01"})";
    return cast + "]}";
}

// Film pages on a stand-in player; remembers what each was opened with.
class PersonFilmSeiten final : public FilmSeiten
{
public:
    explicit PersonFilmSeiten(ScreenHarness &h) : m_h(h) {}
    void oeffnen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen) override
    {
        // Noted before the page is pushed, so a test can tell how the film was asked for even if
        // the page itself changes its state later.
        geoeffnet << Geoeffnet{film.streamId(), autoPlay, kategorieNamen.isEmpty()};
        // The page builder holds `this` and takes its player and address choice from here, so this
        // object has to outlive the pages it opens.
        Navigator::instance().push([this, film, client, autoPlay, kategorieNamen](QWidget *parent) {
            return new VodDetailScreen(film, client, autoPlay, kategorieNamen, umgebung(), parent);
        });
    }
    // Builds a fresh environment for each page. The clock and the scheduler are the harness's, so
    // the page's waits end when a test advances the time, and the question about the address is
    // answered with yes at once.
    VodDetailUmgebung umgebung()
    {
        VodDetailUmgebung u;
        u.scheduler = &m_h.scheduler();
        // The page gets ownership of the player. The list keeps a QPointer, which turns null when
        // the player is deleted, so a test can steer the player without keeping it alive.
        u.spieler.controller = [this] {
            auto player = std::make_unique<FakePlayerController>(false);
            spieler << player.get();
            return player;
        };
        u.spieler.clock = &m_h.scheduler().clock;
        u.spieler.adressWahl = &m_adressen;
        u.spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
        return u;
    }
    // What one call of oeffnen was given; the category names are reduced to whether there were
    // none.
    struct Geoeffnet
    {
        qint64 id;
        bool autoPlay;
        bool ohneKategorien;
    };
    QList<Geoeffnet> geoeffnet;
    /// The pages' players, in the order they were made.
    QList<QPointer<FakePlayerController>> spieler;

private:
    ScreenHarness &m_h;
    AdressWahl m_adressen;
};

// The film page of "Tiefsee" with its cast, the person's credits and the provider's film list on loopback, over a
// plain first page of the program's root.
class PersonMoviesTest : public ::testing::Test
{
protected:
    PersonMoviesTest() = default;
    // Lets a derived fixture choose the TV harness, which has to be settled while the members are
    // constructed, before SetUp runs.
    explicit PersonMoviesTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(bilder.start());
        bilder.on("/weg.png", HttpTestServer::Reply{200, personPosterPng(QColor(0x30, 0x70, 0xC0))});
        bilder.on("/bruecke.png", HttpTestServer::Reply{200, personPosterPng(QColor(0xC0, 0x70, 0x30))});
        // The TMDB configuration, its key and the provider's host belong to the whole process;
        // their values are kept here and put back in TearDown.
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        AppSettings &s = AppSettings::instance();
        m_schluessel = s.tmdbApiKey;
        m_host = s.xtreamHost;
        s.tmdbApiKey = tmdb.key();
        s.xtreamHost = api.baseUrl();
        s.xtreamUsername = u"user"_s;
        s.xtreamPassword = u"pw"_s;
        AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
        // The library is a singleton, so it is told to refresh once the host has changed;
        // otherwise a list from an earlier test could answer.
        VodLibrary::instance().refresh();
        FskCache::install(&fsk);
        GenreCache::install(&genres);
        api.answer(QString(), R"({"user_info":{"auth":1,"status":"Active"}})");
        // Films 11 and 14 match the credit of 2004, by its English title in 2004 and by its
        // original title in 2003. Film 12 has that title too, but 2006 is two years off. Film 13
        // writes "bruecke" for "Brücke" and has no year. Film 15 matches no credit, and film 7 is
        // "Tiefsee" itself. Films 11 and 13 alone have a poster.
        filmListe(R"([{"stream_id":"11","name":"The Long Road","year":"2004","stream_icon":")" +
                  bilder.baseUrl().toUtf8() + R"(/weg.png"},)"
                  R"({"stream_id":"12","name":"Der lange Weg","year":"2006"},)"
                  R"({"stream_id":"13","name":"die bruecke am fluss","stream_icon":")" +
                  bilder.baseUrl().toUtf8() + R"(/bruecke.png"},)"
                  R"({"stream_id":"14","name":"Der lange Weg","year":"2003"},)"
                  R"({"stream_id":"15","name":"Anderer Film","year":"2004"},)"
                  R"({"stream_id":"7","name":"Tiefsee","year":"2021"}])");
        tmdb.answer("/person/31/movie_credits", personCredits());
        // Id 31 ties this cast entry to the credits answered above and to the default person of
        // oeffnen. The film page reaches the entry through the TMDB id 42 that the tests put into
        // the film's details.
        tmdb.answer("/movie/42/credits", R"({"cast":[{"id":31,"name":"Ana Berg","character":"Kapitänin"}]})");
        FilmSeiten::install(&seiten);
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // The pages go first, while the caches and the fake player pages still exist. Then the
    // settings are put back and the library is refreshed, so that the next test does not start
    // with this list.
    void TearDown() override
    {
        FilmSeiten::install(nullptr);
        Navigator::instance().popToFirst();
        // Pages removed with deleteLater() would otherwise stay until an event loop runs; sending
        // the deferred deletes destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppSettings &s = AppSettings::instance();
        s.tmdbApiKey = m_schluessel;
        s.xtreamHost = m_host;
        TmdbConfig::setCurrent(m_config);
        VodLibrary::instance().refresh();
        FskCache::install(nullptr);
        GenreCache::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Replaces the provider's films and refreshes the library at once, so a page opened afterwards
    // loads the new list.
    void filmListe(const QByteArray &json)
    {
        api.answer(u"get_vod_streams"_s, json);
        VodLibrary::instance().refresh();
    }
    // Pushes the page and waits up to 20 seconds for its result, then for the frames in which the
    // tiles are laid out. The checks in here do not stop the test: the page can come back null or
    // without a result, so callers assert on it first.
    PersonMoviesScreen *oeffnen(Person person = Person{31, u"Ana Berg"_s, std::nullopt, std::nullopt})
    {
        Navigator::instance().push([person](QWidget *parent) { return new PersonMoviesScreen(person, parent); });
        h.waitForFrames();
        auto *seite = qobject_cast<PersonMoviesScreen *>(Navigator::instance().top());
        EXPECT_TRUE(seite);
        if (seite) {
            EXPECT_TRUE(QTest::qWaitFor([seite] { return seite->ergebnis().has_value(); }, 20000));
        }
        h.waitForFrames();
        return seite;
    }
    // Needs a page whose result is there, since the optional is dereferenced without a check. The
    // order is that of the grid.
    static QList<qint64> ids(const PersonMoviesScreen *seite)
    {
        QList<qint64> r;
        for (const VodItem &f : seite->ergebnis()->filme)
            r << f.streamId();
        return r;
    }
    // Gives an empty text for a label that does not exist or is hidden within the page, so
    // comparing with "" means that the user does not see it.
    static QString text(const QWidget *seite, const QString &name)
    {
        auto *label = seite->findChild<QLabel *>(name);
        return label && label->isVisibleTo(seite) ? label->text() : QString();
    }

    // Declared before the film pages, which keep a reference to it: members are built in this
    // order and destroyed in reverse.
    ScreenHarness h;
    PersonFilmSeiten seiten{h};
    FakeTmdb tmdb;
    FakePlayerApi api;
    HttpTestServer bilder;
    FskCache fsk;
    GenreCache genres;
    TmdbConfig m_config;
    SealedValue m_schluessel;
    QString m_host;
};

// The same servers and films on a TV, where the page is worked by remote.
class PersonMoviesTvTest : public PersonMoviesTest
{
protected:
    PersonMoviesTvTest() : PersonMoviesTest(ScreenHarness::kTv) {}
};

} // namespace

// The person's name as title, the header with the matches of the fifty credits, and the grid in the credits' order:
// either name of the 2004 film within a year (not 2006), the bridge without a year, the page's own film.
TEST_F(PersonMoviesTest, TheHeaderAndTheGridOfTheMatchesInCreditOrder)
{
    PersonMoviesScreen *seite = oeffnen();
    ASSERT_TRUE(seite);
    ASSERT_FALSE(seite->ergebnis()->fehler) << seite->ergebnis()->fehler->toStdString();
    EXPECT_EQ(text(seite, u"person-movies-titel"_s), "Ana Berg");
    // Film 7 belongs to the credit of 2021, films 11 and 14 share the credit of 2004 in the order
    // of the provider's list, and film 13 comes last because its credit has no date.
    EXPECT_EQ(ids(seite), (QList<qint64>{7, 11, 14, 13})) << "newest credit first, as the service sorts them";
    // The first number counts the provider's films, not the credits: three credits match here, but
    // one of them matches two films.
    EXPECT_EQ(text(seite, u"person-movies-anzahl"_s), "4 movies in your library (of 50 on TMDB)");
    EXPECT_TRUE(seite->findChild<QWidget *>(u"person-movies-symbol"_s)) << "no portrait: the person symbol";
    auto *raster = seite->findChild<FilmRaster *>();
    ASSERT_TRUE(raster && raster->isVisibleTo(seite));
    EXPECT_LE(raster->kachelGroesse().width(), FilmRaster::kKachelMax);
    // The size is in whole pixels, so the ratio is compared with a small tolerance.
    EXPECT_NEAR(double(raster->kachelGroesse().width()) / raster->kachelGroesse().height(),
                FilmRaster::kSeitenVerhaeltnis, 0.01);
    // Row 3 is film 13, the last in the grid. It has no year in the provider's list, and the tile
    // shows a dash in its place.
    const QModelIndex bruecke = raster->filme()->index(3);
    EXPECT_EQ(bruecke.data().toString(), "die bruecke am fluss");
    EXPECT_EQ(bruecke.data(FilmKachelModell::JahrRolle).toString(), "—");
    EXPECT_EQ(h.focusLabel(), "film-7") << "the first tile takes the focus";
    // Two of the four tiles have a poster address. Waiting for both requests, then for the work
    // behind them, makes sure the posters are in the saved picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bilder.requests().size() == 2; }));
    ASSERT_TRUE(letWorkUnderWayEnd());
    h.waitForFrames();
    h.hoverSweep();
    h.savePicture(u"person_movies"_s);
}

// A failed request shows the load error with the reason, masked, never "no more movies"; credits without a match
// show the header with 0 and the no-more text.
TEST_F(PersonMoviesTest, FailuresShowTheLoadErrorAndNoMatchesTheNoMoreText)
{
    // The answer has to be in place before the page opens, because the page asks for the credits
    // right away.
    tmdb.answer("/person/31/movie_credits", R"({"status_code":7})", 401);
    PersonMoviesScreen *seite = oeffnen();
    ASSERT_TRUE(seite && seite->ergebnis()->fehler);
    EXPECT_TRUE(text(seite, u"person-movies-fehler"_s).startsWith("Error while loading:")) << text(seite, u"person-movies-fehler"_s).toStdString();
    // The reason may quote the failed request, and the key must not reach the screen with it.
    EXPECT_FALSE(text(seite, u"person-movies-fehler"_s).contains(tmdb.key()));
    EXPECT_EQ(text(seite, u"person-movies-keine"_s), "");
    // The next case opens a page of its own, so the failed one is taken off the stack first.
    Navigator::instance().pop();

    tmdb.answer("/person/31/movie_credits", personCredits());
    // Now the credits load and the provider's list fails, the other of the two sources the page
    // needs. Without the refresh the library could still hand out the list it already has.
    api.answer(u"get_vod_streams"_s, QList<HttpTestServer::Reply>{HttpTestServer::Reply{500, "kaputt"}});
    VodLibrary::instance().refresh();
    seite = oeffnen();
    ASSERT_TRUE(seite && seite->ergebnis()->fehler);
    EXPECT_TRUE(text(seite, u"person-movies-fehler"_s).startsWith("Error while loading:"));
    // "pw" is the password set in SetUp; the provider's error is shown without it.
    EXPECT_FALSE(text(seite, u"person-movies-fehler"_s).contains(u"pw"_s)) << text(seite, u"person-movies-fehler"_s).toStdString();
    Navigator::instance().pop();

    // The one film left matches none of the credits, which is a result and not an error: 0 movies,
    // while the total stays 50.
    filmListe(R"([{"stream_id":"15","name":"Anderer Film","year":"2004"}])");
    seite = oeffnen();
    ASSERT_TRUE(seite && !seite->ergebnis()->fehler);
    EXPECT_EQ(text(seite, u"person-movies-anzahl"_s), "0 movies in your library (of 50 on TMDB)");
    EXPECT_EQ(text(seite, u"person-movies-keine"_s), "No more movies in the library.");
}

// A child sees only matches its lists show: rated within its limit, not adult, in an allowed category.
TEST_F(PersonMoviesTest, AChildSeesOnlyTheMatchesItMayWatch)
{
    FakeProfiles profile;
    profile.liste = {testProfil(u"Mia"_s, {}, true)};
    // The limit is inclusive: film 7, rated 12, stays in the grid.
    profile.liste[0].maxFsk = 12;
    profile.aktiv = u"mia"_s;
    ProfileManager::install(&profile);
    // Film 11 is above the limit and drops out, film 14 is below it and stays. Film 13 gets no
    // rating on purpose: for a child an unknown rating counts as not allowed. The ratings are
    // stored before the page opens, so that they are there when it filters.
    fsk.putMovie(7, 12);
    fsk.putMovie(11, 16);
    fsk.putMovie(14, 6);
    PersonMoviesScreen *seite = oeffnen();
    ASSERT_TRUE(seite);
    EXPECT_EQ(ids(seite), (QList<qint64>{7, 14})) << "not 16, not without a rating";
}

// The page closed while it loads changes nothing.
TEST_F(PersonMoviesTest, ClosedWhileLoadingChangesNothing)
{
    // Pushed directly, because oeffnen would wait for the result, and the page has to close before
    // it comes.
    Navigator::instance().push([](QWidget *parent) {
        return new PersonMoviesScreen(Person{31, u"Ana Berg"_s, std::nullopt, std::nullopt}, parent);
    });
    QPointer<QWidget> seite = Navigator::instance().top();
    Navigator::instance().pop();
    // Destroys the closed page now, so that the answers still on their way come back when it no
    // longer exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seite.isNull());
    // Lets the requests finish; a continuation that still touched the page would show up here.
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

// By the remote: OK on a cast card of the film page opens the page, the arrows walk the grid, OK opens the film's
// page, Back returns to the same tile.
TEST_F(PersonMoviesTvTest, FromACastCardThroughTheGridToAFilmAndBack)
{
    // The same id, title and year as the provider's entry, so this page's film is also the first
    // tile of the person's page.
    VodItem::Fields f;
    f.streamId = 7;
    f.title = u"Tiefsee"_s;
    f.year = 2021;
    const VodItem film(f);
    Navigator::instance().push([this, film](QWidget *parent) {
        VodDetailUmgebung umgebung = seiten.umgebung();
        // The details answer at once and add nothing but the TMDB id 42, which is what the film
        // page needs to ask for the cast.
        umgebung.details = [film](VodItem) -> QCoro::Task<ProviderResult<VodItem>> {
            VodItem::Details d;
            d.tmdbId = 42;
            co_return ProviderResult<VodItem>{film.copyWith(d)};
        };
        return new VodDetailScreen(film, XtreamClient(AppSettings::instance().xtreamConfig()), false, {},
                                   std::move(umgebung), parent);
    });
    h.waitForFrames();
    // The film page holds its metadata requests back for this time, measured on the harness's
    // clock, so the cast would not come without the step.
    h.advanceMs(VodDetailState::kMetadatenWarteMs);
    // The cast comes over a real loopback connection, which the harness's clock does not drive;
    // hence a wait in real time.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *strip = Navigator::instance().top()->findChild<CastStrip *>();
        return strip && strip->stand() == CastStrip::Stand::gezeigt;
    }));
    h.waitForFrames();
    // The number of steps down depends on the page's layout. The limit of eight turns a focus that
    // never reaches a card into a failed check instead of an endless loop.
    for (int i = 0; i < 8 && !qobject_cast<CastKarte *>(QApplication::focusWidget()); ++i)
        h.press(Qt::Key_Down);
    ASSERT_TRUE(qobject_cast<CastKarte *>(QApplication::focusWidget())) << h.focusLabel().toStdString();
    h.press(Qt::Key_Return);
    auto *seite = qobject_cast<PersonMoviesScreen *>(Navigator::instance().top());
    ASSERT_TRUE(seite);
    ASSERT_TRUE(QTest::qWaitFor([seite] { return seite->ergebnis().has_value(); }, 20000));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "film-7");

    // The grid runs 7, 11, 14, 13, so two steps to the right end on film 14.
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "film-11");
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "film-14");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bilder.requests().size() == 2; }));
    ASSERT_TRUE(letWorkUnderWayEnd());
    h.waitForFrames();
    h.savePicture(u"person_movies_tv"_s);

    h.press(Qt::Key_Return);
    auto *detail = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->film().streamId(), 14);
    // One entry, because the first film page was pushed directly by this test and not through
    // oeffnen.
    ASSERT_EQ(seiten.geoeffnet.size(), 1);
    EXPECT_FALSE(seiten.geoeffnet[0].autoPlay);
    EXPECT_TRUE(seiten.geoeffnet[0].ohneKategorien);
    h.press(Qt::Key_Escape);
    // The same page object as before, not a new one, so its grid and its focus are still there.
    EXPECT_EQ(Navigator::instance().top(), seite);
    EXPECT_EQ(h.focusLabel(), "film-14") << "back on the tile it left from";
}

// With the mouse: the film playing on in its page pauses, its position kept, once a film opened over it from its cast
// strip through the actor's films plays.
TEST_F(PersonMoviesTest, AFilmPlayingInItsPageIsPausedWhenAnActorsFilmOpenedOverItPlays)
{
    using namespace std::chrono_literals;
    VodItem::Fields f;
    f.streamId = 7;
    f.title = u"Tiefsee"_s;
    f.year = 2021;
    f.url = u"http://127.0.0.1:9/movie/u/p/7.mkv"_s;
    // The details below are built from this film, so the address given here is kept along with the
    // TMDB id.
    const VodItem film(f);
    Navigator::instance().push([this, film](QWidget *parent) {
        VodDetailUmgebung umgebung = seiten.umgebung();
        umgebung.details = [film](VodItem) -> QCoro::Task<ProviderResult<VodItem>> {
            VodItem::Details d;
            d.tmdbId = 42;
            co_return ProviderResult<VodItem>{film.copyWith(d)};
        };
        return new VodDetailScreen(film, XtreamClient(AppSettings::instance().xtreamConfig()), false, {},
                                   std::move(umgebung), parent);
    });
    h.waitForFrames();
    auto *erste = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(erste);
    auto *play = erste->findChild<QPushButton *>(u"poster-play"_s);
    // The button is disabled until the page's player is ready, and a click before that would be
    // lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }));
    QTest::mouseClick(play, Qt::LeftButton);
    // The size is checked before the index, since the list is empty until the page has asked for
    // its player.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seiten.spieler.size() == 1 && seiten.spieler[0]->opened().size() == 1; }));
    const QPointer<FakePlayerController> ersterSpieler = seiten.spieler[0];
    // 40 of 100 minutes is the position that has to be found again in the stored progress at the
    // end.
    ersterSpieler->sendDuration(100min);
    ersterSpieler->sendPlaying(true);
    ersterSpieler->sendPosition(40min);
    // Back leaves full screen; the film plays on in the page, under its cast.
    h.press(Qt::Key_Escape);
    // Sets the window back to the harness's own size, so that the cast card is laid out where the
    // mouse can click it.
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.advanceMs(VodDetailState::kMetadatenWarteMs);
    CastStrip *strip = erste->findChild<CastStrip *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->stand() == CastStrip::Stand::gezeigt; }));
    h.waitForFrames();
    // A precondition for the rest: if leaving full screen had stopped the film, there would be
    // nothing left to pause.
    ASSERT_TRUE(erste->state().spieler().gestartet());
    auto *karte = strip->findChild<CastKarte *>();
    ASSERT_TRUE(karte);
    QTest::mouseClick(karte, Qt::LeftButton);
    auto *person = qobject_cast<PersonMoviesScreen *>(Navigator::instance().top());
    ASSERT_TRUE(person);
    ASSERT_TRUE(QTest::qWaitFor([person] { return person->ergebnis().has_value(); }, 20000));
    h.waitForFrames();
    EXPECT_FALSE(ersterSpieler->calls->contains(u"pause"_s)) << "a page that only lists films leaves it playing";

    auto *raster = person->findChild<FilmRaster *>();
    ASSERT_TRUE(raster);
    // Row 1 is film 11. The click is aimed at the middle of the tile as the view lays it out, and
    // Return is then sent to what has the focus.
    QTest::mouseClick(raster->viewport(), Qt::LeftButton, {}, raster->visualRect(raster->filme()->index(1)).center());
    h.press(Qt::Key_Return);
    auto *zweite = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(zweite);
    EXPECT_EQ(zweite->film().streamId(), 11);
    auto *zweitesPlay = zweite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zweitesPlay->isEnabled(); }));
    QTest::mouseClick(zweitesPlay, Qt::LeftButton);
    // The second film page asks for a player of its own, which is appended to the list, so index 1
    // belongs to the film on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seiten.spieler.size() == 2 && seiten.spieler[1]->opened().size() == 1; }));
    // The fake does not report on its own that it plays; the film below is expected to pause after
    // this signal.
    seiten.spieler[1]->sendPlaying(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ersterSpieler->calls->contains(u"pause"_s); })) << "the film below pauses";
    // The film that caused the pause must not be paused by it.
    EXPECT_FALSE(seiten.spieler[1]->calls->contains(u"pause"_s));
    // Progress is looked up by id, title and year together, here those of the film below.
    const std::optional<MediaProgress> stand = ProfileManager::instance().movieProgressFor(7, u"Tiefsee"_s, 2021);
    ASSERT_TRUE(stand.has_value());
    EXPECT_EQ(stand->position(), 40min) << "and keeps its position";
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    h.savePicture(u"vod_covered_by_actor_film"_s);
    // The profile store outlives the test: what it played, kept again when the pages go, is forgotten for the tests
    // after it.
    Navigator::instance().popToFirst();
    // Closing the pages can start another save of the progress. It has to be through before the
    // progress is cleared, or it would bring the entries back.
    ASSERT_TRUE(letWorkUnderWayEnd());
    for (const qint64 id : {7, 11})
        QCoro::waitFor(ProfileManager::instance().clearMovieProgress(id, id == 7 ? u"Tiefsee"_s : u"The Long Road"_s,
                                                                     id == 7 ? 2021 : 2004));
}
