/*
 * Drives the page of a single film from opening to playing, on a desktop and on a TV. The fixture
 * puts the page above a plain root page and gives it fakes: gated provider details, a film list
 * held in memory, loopback servers for metadata and posters, and a player that reports what the
 * test tells it to. A test usually calls oeffnen, then detailsGeben to release the details, then
 * allesAbwarten for the variants, the trailer, the cast and the age rating. Waits inside the page
 * run on the harness's clock and move with advanceMs, while network answers need a wait in real
 * time.
 */
#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/download_kontingent.h"
#include "core/recording/recording_service.h"
#include "core/utils/capped_text.h"
#include "core/utils/detached_task.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_parsers.h"
#include "features/shared/cast_strip.h"
#include "features/shared/player_flaeche.h"
#include "features/vod/person_movies_screen.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/fake_tmdb.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/work_under_way.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray plakatPng()
{
    QImage bild(300, 450, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 300, 450);
    verlauf.setColorAt(0, QColor(0x30, 0x70, 0xC0).lighter(160));
    verlauf.setColorAt(1, QColor(0x30, 0x70, 0xC0).darker(260));
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(42);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect(), Qt::AlignCenter, u"TIEFSEE"_s);
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// The fake player's picture: a frame of the film, so that the pictures show where the video sits.
void bildMalen(QWidget *video)
{
    // The style sheet is set on the player's own widget, so the picture moves and resizes with the
    // video.
    video->setStyleSheet(u"background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0b3d66, stop:1 #041522);"_s);
    // A subclass of QWidget does not paint a style sheet background by itself without this
    // attribute.
    video->setAttribute(Qt::WA_StyledBackground);
    // The layout becomes the widget's own. A widget takes one layout, so this is meant to be
    // called once for each player.
    auto *lage = new QVBoxLayout(video);
    auto *szene = new QLabel(u"Tiefsee — 00:12:00"_s, video);
    szene->setStyleSheet(u"background: transparent; color: #9fd3ff; font-size: 28px;"_s);
    szene->setAlignment(Qt::AlignCenter);
    lage->addWidget(szene);
}

// Where `w` lies in its window.
QRect imFenster(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

// The stream address is built from the server and the id, so film 7 is served at
// "/movie/u/p/7.mkv". The download test passes its own server; elsewhere the default stands in a
// film that a fake player opens.
VodItem seitenFilm(qint64 id, const QString &name, const QString &bild = {}, int jahr = 2021,
                   const QString &server = u"http://127.0.0.1:9"_s)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.year = jahr;
    f.rating = 7.5;
    f.url = server + u"/movie/u/p/%1.mkv"_s.arg(id);
    // Without a picture the icon stays unset rather than set to an empty text.
    if (!bild.isEmpty())
        f.icon = bild;
    return VodItem(f);
}

/// The page in the route stack above a first page, with the film-metadata service, the poster server and the film
/// list on loopback.
class VodDetailScreenTest : public ::testing::Test
{
protected:
    VodDetailScreenTest() = default;
    explicit VodDetailScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        // The tests compare texts the user reads, so the language is fixed whatever the machine is
        // set to.
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        ASSERT_TRUE(tmdb.start());
        ASSERT_TRUE(bilder.start());
        bilder.on("/tiefsee.png", HttpTestServer::Reply{200, plakatPng()});
        // Kept for TearDown, since the configuration and the key below belong to the whole
        // process.
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        m_schluessel = AppSettings::instance().tmdbApiKey;
        AppSettings::instance().tmdbApiKey = tmdb.key();
        FskCache::install(&fsk);
        GenreCache::install(&genres);
        // The answers for the cast, the age rating and the trailer hang on the film id 42, which
        // detailsGeben hands the page as tmdbId. Until then the page has no id to ask with.
        tmdb.answer("/movie/42/credits", R"({"cast":[{"id":1,"name":"Ana Berg","character":"Kapitänin"},
            {"id":2,"name":"Tom Hale","character":"Taucher"},{"id":3,"name":"Lea Sand","character":"Forscherin"}]})");
        tmdb.answer("/movie/42/release_dates",
                    R"({"results":[{"iso_3166_1":"DE","release_dates":[{"certification":"12","type":3}]}]})");
        tmdb.answer("/movie/42/videos", R"({"results":[{"site":"YouTube","key":"abcdefghijk","type":"Trailer"}]})");
        // Built after the poster server has started, because its address is part of the film.
        hauptfilm = seitenFilm(7, u"Tiefsee"_s, bilder.baseUrl() + u"/tiefsee.png"_s);
        // Three entries share the name "Tiefsee" once the quality marks are dropped and are
        // variants of each other; "Hafen" is there to be left out.
        liste = {hauptfilm, seitenFilm(8, u"Tiefsee FHD"_s), seitenFilm(9, u"Tiefsee 4K"_s),
                 seitenFilm(10, u"Hafen"_s)};

        stapel = new QStackedWidget(h.window());
        // With the harness's scheduler and clock the navigation moves in the same time as the page
        // under test.
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        // The plain first page makes the film page the second in the stack: depth 2 while it is
        // open, 1 after Back.
        Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); }, 0);
        h.show(stapel);
    }
    // Takes things down from the inside out: open requests are answered, the Navigator lets go of
    // the stack, the stack and its pages are deleted, and then the process-wide values are put
    // back.
    void TearDown() override
    {
        // A page closed before its details came still has a coroutine waiting for them; answering
        // lets it run to its end while the fixture exists.
        details.answerOpen(ProviderResult<VodItem>::failed({u"Ende"_s}));
        // The Navigator has to forget the stack before it is deleted, or it would hold a dangling
        // pointer.
        Navigator::instance().attach(nullptr);
        delete stapel;
        // The profile store outlives the test: what it played is forgotten for the tests after it.
        QCoro::waitFor(ProfileManager::instance().clearMovieProgress(7, u"Tiefsee"_s, 2021));
        AppSettings::instance().tmdbApiKey = m_schluessel;
        TmdbConfig::setCurrent(m_config);
        FskCache::install(nullptr);
        GenreCache::install(nullptr);
    }

    // Opens the page for `hauptfilm` and returns while its details are still held back. Changes to
    // `hauptfilm`, `liste` or the metadata answers have to come before this call. A recording
    // service is passed by the download tests and has to outlive the page.
    VodDetailScreen *oeffnen(RecordingService *aufnahmen = nullptr)
    {
        adressen.setClock(&h.scheduler().clock);
        Navigator::instance().push([this, aufnahmen](QWidget *parent) {
            VodDetailUmgebung umgebung;
            // Each request for details stops at the gate until a test answers it by its number,
            // which makes the loading state visible for as long as a test needs.
            umgebung.details = details.fn();
            umgebung.bibliothek = &bibliothek;
            umgebung.tmdb = TmdbClient(tmdb.key(), tmdb.config(), &h.scheduler());
            umgebung.scheduler = &h.scheduler();
            umgebung.aufnahmen = aufnahmen;
            // The page owns the player, and `spieler` follows the newest one made. When a page
            // replaces another, the pointer therefore moves on to the new page's player.
            umgebung.spieler.controller = [this] {
                auto player = std::make_unique<FakePlayerController>(false);
                spieler = player.get();
                return player;
            };
            umgebung.spieler.clock = &h.scheduler().clock;
            umgebung.spieler.adressWahl = &adressen;
            umgebung.spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
            // The pointer is kept as a QPointer, so tests can see from isNull() that the page was
            // really destroyed and not just hidden.
            seite =
                new VodDetailScreen(hauptfilm, XtreamClient(XtreamConfig{}), false, {}, std::move(umgebung), parent);
            return seite.data();
        });
        h.waitForFrames();
        // The collected log goes into the message, since a page that fails to open leaves its
        // reason there.
        EXPECT_EQ(Navigator::instance().top(), seite.data()) << h.logLines().join(u'\n').toStdString();
        return seite;
    }

    // The provider's details of the film.
    void detailsGeben(bool ok = true)
    {
        if (!ok) {
            details.answer(0, ProviderResult<VodItem>::failed({u"Zeitüberschreitung"_s}));
        } else {
            VodItem::Details d;
            // 5400 seconds are the "1 Std. 30 Min." on the page, and the release date below
            // becomes "05.03.2021" in place of the bare year.
            d.durationSecs = 5400;
            d.genre = u"Abenteuer, Drama"_s;
            d.synopsis = u"Eine Tiefseeforscherin taucht zu einem Wrack, das auf keiner Karte steht."_s;
            d.releaseDate = QDate(2021, 3, 5);
            d.tmdbId = 42;
            details.answer(0, {hauptfilm.copyWith(d)});
        }
        // The answer resumes the page's coroutine, whose state changes are then drawn in the
        // frames waited for afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
        h.waitForFrames();
    }

    // Waits for the late jobs, the chips and the poster.
    void allesAbwarten()
    {
        // Three counts the film itself along with its FHD and 4K versions.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().varianten().size() == 3; }));
        // The metadata jobs start after a wait on the harness's clock; without this step the waits
        // below would run into their timeouts.
        h.advanceMs(VodDetailState::kMetadatenWarteMs);
        auto *besetzung = seite->findChild<CastStrip *>();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return seite->state().trailerKey() && besetzung->stand() == CastStrip::Stand::gezeigt; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().fsk().has_value(); }));
        // The poster and its decoding are not visible in the page's state, so the remaining work
        // is waited for as a whole.
        ASSERT_TRUE(letWorkUnderWayEnd());
        h.waitForFrames();
    }

    // A provider's film as the program reads it: its list names it on two lines, and its details hold a plot of
    // 4 MiB. The page opens on it and gets its details.
    void langerFilmOeffnen()
    {
        // In the raw string "\r\n" is a JSON escape, which the parser turns into a real line
        // break. The film goes through the program's own parser so that the page gets what a
        // provider's list would give it.
        hauptfilm = parseVodList(ParseJob{R"([{"stream_id":7,"name":"Tiefsee\r\nDirector's Cut","year":"2021"}])",
                                          u"http://127.0.0.1:9"_s, u"u"_s, u"p"_s})
                        .value.first();
        oeffnen();
        QString plot;
        // Whole sentences are added until the length reaches 4 Mi characters. The sentence is
        // plain ASCII, so the UTF-8 answer below holds as many bytes.
        while (plot.size() < 4 * 1024 * 1024)
            plot += u"Eine Forscherin folgt einem Signal aus der Tiefe. "_s;
        const QByteArray antwort = R"({"info":{"plot":")" + plot.toUtf8() + R"(","releasedate":"2021-03-05"}})";
        // Takes the place of detailsGeben: the details come from the JSON by the program's own
        // reader, so a bound set there is part of the test too.
        details.answer(0, {vodDetailsFrom(hauptfilm, readVodInfo(antwort).value)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
        h.waitForFrames();
    }
    // The page shows the plot's start within the bound, and the title bar and the name each on one line.
    void langerFilmGezeigt(const QString &bild)
    {
        const QString beschreibung = text("vod-beschreibung");
        EXPECT_TRUE(beschreibung.startsWith(u"Eine Forscherin folgt"_s)) << beschreibung.left(80).toStdString();
        // One character more than the bound is accepted, which leaves room for a mark that the
        // text was cut.
        EXPECT_LE(beschreibung.size(), kBeschreibungHoechstens + 1);
        for (const char *name : {"vod-titel", "vod-name"}) {
            auto *titel = seite->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_TRUE(titel) << name;
            // The two characters CR and LF end up as a single space.
            EXPECT_EQ(titel->text(), u"Tiefsee Director's Cut"_s) << name;
            // Less than two line spacings at the label's present width means that the text takes
            // one line.
            EXPECT_LT(titel->heightForWidth(titel->width()), 2 * titel->fontMetrics().lineSpacing()) << name;
        }
        h.savePicture(bild);
    }

    // Empty for a label that does not exist or is hidden, so comparing with an empty text means
    // that nothing is shown.
    QString text(const char *name) const
    {
        auto *label = seite->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(seite) ? label->text() : QString();
    }
    // Reads the variant chips in the order of the page's children and puts a star behind the
    // chosen one, so one comparison covers the texts, the order and the selection.
    QStringList chips() const
    {
        QStringList r;
        for (QPushButton *chip : seite->findChildren<QPushButton *>())
            if (chip->objectName().startsWith(u"variante-"_s))
                r << chip->text() + (chip->isChecked() ? u"*"_s : QString());
        return r;
    }

    ScreenHarness h;
    FakeTmdb tmdb;
    HttpTestServer bilder;
    FskCache fsk;
    GenreCache genres;
    // Holds the page's requests for details until a test answers them.
    GatedCalls<VodItem, ProviderResult<VodItem>> details;
    // A placeholder until SetUp can build the real film with the poster server's address.
    VodItem hauptfilm = seitenFilm(0, QString());
    QList<VodItem> liste;
    // Hands out `liste` as it is at the moment of loading, so a test can append films before it
    // opens the page.
    VodLibrary bibliothek{
        [this]() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return ProviderResult<QList<VodItem>>{liste}; }};
    QStackedWidget *stapel = nullptr;
    QPointer<VodDetailScreen> seite;
    AdressWahl adressen;
    QPointer<FakePlayerController> spieler;
    TmdbConfig m_config;
    SealedValue m_schluessel;
};

// The variant chips lie in the lower half of the page: each click chooses its variant at once, and the page stays
// where the hand found it.
TEST_F(VodDetailScreenTest, AClickOnAVariantChipChoosesItAndThePageStays)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    auto *flaeche = seite->findChild<QScrollArea *>();
    const int stand = flaeche->verticalScrollBar()->value();
    // The film starts on variant 7, so each of the three clicks changes the choice, and the last
    // one leads back to the start.
    for (const qint64 id : {9, 8, 7}) {
        QPushButton *chip = seite->findChild<QPushButton *>(u"variante-%1"_s.arg(id));
        ASSERT_TRUE(flaeche->isAncestorOf(chip));
        const int mitte = chip->mapTo(flaeche->viewport(), chip->rect().center()).y();
        // A precondition of the test: a chip high up on the page could be clicked without the page
        // having a reason to scroll.
        ASSERT_GT(mitte, flaeche->viewport()->height() / 2) << id;
        // A click by position and not by method, so it goes through the same events as a hand's
        // and would reveal a page that moves under it.
        h.click(chip);
        EXPECT_EQ(seite->state().aktiv().streamId(), id);
        EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand) << id;
    }
    h.savePicture(u"vod_detail_after_clicks"_s);
}

TEST_F(VodDetailScreenTest, ShowsTheFilmWithItsDetailsVariantsTrailerAndCast)
{
    oeffnen();
    EXPECT_TRUE(seite->findChild<QProgressBar *>(u"vod-laedt"_s)->isVisibleTo(seite)) << "details still loading";
    EXPECT_EQ(text("vod-beschreibung"), QString());
    // Without stored progress the button offers a plain start; once a position is kept it reads
    // "Resume at" with the time.
    EXPECT_EQ(seite->findChild<QPushButton *>(u"poster-play"_s)->text(), u"Play"_s);
    detailsGeben();
    allesAbwarten();

    EXPECT_EQ(text("vod-name"), u"Tiefsee"_s);
    EXPECT_EQ(text("vod-datum"), u"Published on 05.03.2021"_s);
    EXPECT_EQ(text("vod-laufzeit-text"), u"1 Std. 30 Min."_s);
    EXPECT_EQ(text("vod-bewertung-text"), u"7,5"_s);
    EXPECT_EQ(text("vod-genre"), u"Abenteuer, Drama"_s);
    EXPECT_TRUE(text("vod-beschreibung").startsWith(u"Eine Tiefseeforscherin"_s));
    EXPECT_FALSE(seite->findChild<QProgressBar *>(u"vod-laedt"_s)->isVisibleTo(seite));
    // Ranked by quality, with the unmarked film last as "Standard" and chosen because the page was
    // opened with it.
    EXPECT_EQ(chips(), (QStringList{u"4K"_s, u"FHD"_s, u"Standard*"_s}));
    EXPECT_TRUE(seite->findChild<QPushButton *>(u"vod-trailer"_s)->isVisibleTo(seite));
    EXPECT_TRUE(seite->findChild<QWidget *>(u"vod-fsk"_s)->isVisibleTo(seite));
    // The poster may take 42 percent of the page's height: on a page 720 pixels high that is 302.
    EXPECT_LE(seite->findChild<QWidget *>(u"vod-plakat"_s)->height(), qRound(seite->height() * 0.42));
    EXPECT_EQ(text("vod-fehler"), QString());

    auto *merken = seite->findChild<QToolButton *>(u"merken"_s);
    EXPECT_EQ(merken->toolTip(), u"Save for later"_s);
    merken->click();
    EXPECT_EQ(merken->toolTip(), u"Remove from watchlist"_s);
    // The second click takes the film off the watchlist again, which would otherwise carry over to
    // later tests.
    merken->click();

    seite->findChild<QPushButton *>(u"variante-9"_s)->click();
    EXPECT_EQ(seite->state().aktiv().streamId(), 9);
    EXPECT_EQ(chips(), (QStringList{u"4K*"_s, u"FHD"_s, u"Standard"_s}));
    seite->findChild<QPushButton *>(u"variante-7"_s)->click();
    h.waitForFrames();

    // The sheet's coroutine ends when a variant is picked. Waiting for it here would block the
    // test before it could click, so it runs detached.
    startDetached(seite->variantenBlattZeigen());
    QPushButton *zeile = nullptr;
    // The assignment inside the condition is intended: the wait ends when the row exists, and the
    // pointer to it is kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeile = h.window()->findChild<QPushButton *>(u"blatt-variante-8"_s); }));
    EXPECT_EQ(zeile->text(), u"FHD  ·  Tiefsee FHD"_s);
    EXPECT_TRUE(h.window()->findChild<QPushButton *>(u"blatt-variante-7"_s)->property("symbol").isValid())
        << "a tick on the film that plays";
    EXPECT_FALSE(zeile->property("symbol").isValid());
    zeile->click();
    // The choice is taken over when the sheet's coroutine resumes, not within the click; hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().aktiv().streamId() == 8; }));
    seite->findChild<QPushButton *>(u"variante-7"_s)->click();
    h.waitForFrames();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"vod_detail"_s).size(), ScreenHarness::k720p);
}

// A plot of 4 MiB held the page for tens of seconds; a title with CR/LF made the title bar three lines high.
TEST_F(VodDetailScreenTest, AHugePlotShowsItsStartAndATitleWithALineBreakStaysOnOneLine)
{
    langerFilmOeffnen();
    langerFilmGezeigt(u"vod_detail_long_plot"_s);
}

TEST_F(VodDetailScreenTest, FailedDetailsShowTheErrorLineUnderTheFilmsOwnData)
{
    oeffnen();
    detailsGeben(false);
    EXPECT_EQ(text("vod-fehler"), u"Error while loading"_s);
    EXPECT_EQ(text("vod-name"), u"Tiefsee"_s);
    // The full date comes from the details, so after a failure the year from the film list
    // remains.
    EXPECT_EQ(text("vod-datum"), u"2021"_s);
    EXPECT_EQ(text("vod-beschreibung"), u"No description available."_s);
    // The variants come from the film library and do not depend on the details.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().varianten().size() == 3; })) << "variants still come";
}

TEST_F(VodDetailScreenTest, ADownloadCancelledWhileQueuedEndsCancelledAndAUsedUpQuotaIsSaid)
{
    AppSettings &s = AppSettings::instance();
    // The playlist, the host and the folder are process-wide settings; they are put back in one go
    // at the end of the test.
    const auto gespeichert = std::make_tuple(s.playlists, s.activePlaylistId, s.xtreamHost, s.recordingsPath);
    HttpTestServer anbieter;
    ASSERT_TRUE(anbieter.start());
    PlaylistEintrag linie;
    linie.insert(u"id"_s, SealedValue(u"a"_s));
    // Allows the account two downloads, the number named in the message that the last part of the
    // test waits for.
    linie.insert(u"dlmax"_s, SealedValue(u"2"_s));
    s.playlists = {linie};
    s.activePlaylistId = u"a"_s;
    s.xtreamHost = anbieter.baseUrl();
    QTemporaryDir ordner;
    s.recordingsPath = ordner.path();
    anbieter.on("/langsam.mkv", [](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply{200, QByteArray(1000, 'L'), {{"Content-Type", "video/x-matroska"}}};
        // The server sends its headers and then nothing more, so the first download stays open and
        // the page's download has to queue behind it.
        reply.silentAfterHeaders = true;
        return reply;
    });
    FakeProfiles profile;
    profile.liste = {testProfil(u"Jan"_s)};
    profile.aktiv = u"jan"_s;
    ProfileManager::install(&profile);
    DownloadKontingent kontingent{&h.scheduler().clock};
    {
        // The inner block sets the order of the end: the service is destroyed before the quota and
        // the profiles it works with, and before the settings are put back.
        RecordingService dienst(RecordingService::Umgebung{&h.scheduler().clock, &h.scheduler(), &kontingent, 30'000});
        Messenger::instance().attach(h.window(), &h.scheduler());
        // Started by the service and not by the page, so it takes the free place without becoming
        // the page's own download.
        const RecordingStart vorne =
            QCoro::waitFor(dienst.startVodDownload(anbieter.baseUrl() + u"/langsam.mkv"_s, u"Vorne"_s, {}, {}, {}));
        ASSERT_TRUE(vorne.task);
        oeffnen(&dienst);
        detailsGeben();
        auto *download = seite->findChild<QToolButton *>(u"vod-download"_s);
        EXPECT_EQ(download->toolTip(), u"Download movie (recording)"_s);

        download->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().download() != nullptr; }));
        RecordingTask *task = seite->state().download();
        // A queued task already counts as running, which is why the button offers to stop it at
        // once.
        EXPECT_TRUE(task->isRunning()) << "waits in the queue";
        EXPECT_EQ(download->toolTip(), u"Stop download"_s);
        EXPECT_EQ(Messenger::instance().sichtbarerText(),
                  u"Download started → "_s + task->path() + u"\nTo stop: click the stop button."_s)
            << "a desktop's stop hint speaks of a click on the stop button, not of a tap on a record icon";
        h.hoverSweep();
        h.savePicture(u"vod_download_started"_s);

        // The same button now stops the download, but it asks first; the task is still there until
        // the question is answered.
        download->click();
        h.waitForFrames();
        auto *abbrechen = h.window()->findChild<QPushButton *>(u"download-abbrechen"_s);
        ASSERT_NE(abbrechen, nullptr);
        EXPECT_NE(QApplication::focusWidget(), abbrechen) << "a question that cannot be undone opens on Cancel";
        abbrechen->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !task->isRunning(); }));
        // Cancelled and not failed, although the download never got a byte.
        EXPECT_EQ(task->progress().state, RecordingState::cancelled);
        h.waitForFrames();
        EXPECT_EQ(download->toolTip(), u"Download movie (recording)"_s);

        // "Vorne" and "Hinten" together use up the two downloads allowed, so the page's next click
        // has to be refused.
        ASSERT_TRUE(
            QCoro::waitFor(dienst.startVodDownload(anbieter.baseUrl() + u"/langsam.mkv"_s, u"Hinten"_s, {}, {}, {}))
                .task);
        download->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Messenger::instance().sichtbarerText().startsWith(u"This account can download 2"_s); }));
        // The page still refers to the cancelled task; a newly queued one would have replaced it.
        EXPECT_EQ(seite->state().download(), task) << "nothing new is queued";
        vorne.task->stop();
        // The page holds the service's address, so it is closed before the service goes out of
        // scope. The messenger then lets go of the window.
        Navigator::instance().pop();
        Messenger::instance().attach(nullptr);
    }
    ProfileManager::install(nullptr);
    std::tie(s.playlists, s.activePlaylistId, s.xtreamHost, s.recordingsPath) = gespeichert;
}

TEST_F(VodDetailScreenTest, ADownloadThatFailsLaterSaysWhyAsTheRecordingsDo)
{
    // On Linux a write to this device fails with "no space left", which gives a full disk without
    // filling one. Systems without it skip the test.
    if (!QFileInfo(u"/dev/full"_s).isWritable())
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    AppSettings &s = AppSettings::instance();
    const auto gespeichert = std::make_tuple(s.playlists, s.activePlaylistId, s.xtreamHost, s.recordingsPath);
    HttpTestServer anbieter;
    ASSERT_TRUE(anbieter.start());
    PlaylistEintrag linie;
    linie.insert(u"id"_s, SealedValue(u"a"_s));
    s.playlists = {linie};
    s.activePlaylistId = u"a"_s;
    s.xtreamHost = anbieter.baseUrl();
    QTemporaryDir ordner;
    s.recordingsPath = ordner.path();
    // The path has to be the one that seitenFilm builds for id 7, or the download would end in a
    // 404 and not with a full disk.
    anbieter.on("/movie/u/p/7.mkv",
                HttpTestServer::Reply{200, QByteArray(256 * 1024, 'F'), {{"Content-Type", "video/x-matroska"}}});
    // The film's part file lies on a disk that takes no byte more.
    ASSERT_TRUE(QFile::link(u"/dev/full"_s, ordner.filePath(u"Tiefsee.mkv.part"_s)));
    FakeProfiles profile;
    profile.liste = {testProfil(u"Jan"_s)};
    profile.aktiv = u"jan"_s;
    ProfileManager::install(&profile);
    DownloadKontingent kontingent{&h.scheduler().clock};
    {
        RecordingService dienst(RecordingService::Umgebung{&h.scheduler().clock, &h.scheduler(), &kontingent, 30'000});
        Messenger::instance().attach(h.window(), &h.scheduler());
        // Replaces the film before the page opens, this time with an address on the provider's
        // server.
        hauptfilm = seitenFilm(7, u"Tiefsee"_s, {}, 2021, anbieter.baseUrl());
        oeffnen(&dienst);
        detailsGeben();
        auto *download = seite->findChild<QToolButton *>(u"vod-download"_s);
        download->click();
        // The download starts normally, and the failure comes later with the first writes; the
        // test therefore waits for the task and then for its error.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().download() != nullptr; }));
        RecordingTask *task = seite->state().download();
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->progress().state == RecordingState::error; }));
        h.waitForFrames();
        EXPECT_EQ(task->progress().failure, RecordingFailure::diskFull);
        EXPECT_EQ(Messenger::instance().sichtbarerText(), u"Download failed: No space left at the storage location."_s);
        // After the failure the button offers the download again.
        EXPECT_EQ(download->toolTip(), u"Download movie (recording)"_s);
        Navigator::instance().pop();
        Messenger::instance().attach(nullptr);
    }
    ProfileManager::install(nullptr);
    std::tie(s.playlists, s.activePlaylistId, s.xtreamHost, s.recordingsPath) = gespeichert;
}

TEST_F(VodDetailScreenTest, YesToTheNextPartPutsItsPagePlayingInThisPagesPlace)
{
    // The chain to the next part: film 42 names collection 10, whose part after "Tiefsee" is
    // "Tiefsee 2" of 2023, and that title is then looked up in the provider's list.
    tmdb.answer("/movie/42", R"({"id":42,"belongs_to_collection":{"id":10}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":42,"title":"Tiefsee","release_date":"2021-03-05"},
        {"id":43,"title":"Tiefsee 2","release_date":"2023-06-01"}]})");
    // Two versions of the next part, so that there is a choice to make: 21 wins over 20 by its FHD
    // mark.
    liste << seitenFilm(20, u"Tiefsee 2"_s, {}, 2023) << seitenFilm(21, u"Tiefsee 2 FHD"_s, {}, 2023);
    oeffnen();
    detailsGeben();
    // Runs detached, because it waits for the answer to a question that the test gives further
    // down.
    startDetached(seite->naechstenTeilAnbieten());
    QPushButton *ja = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ja = h.window()->findChild<QPushButton *>(u"naechster-teil-ja"_s); }));
    h.waitForFrames();
    ja->click();
    // The old page is deleted once the new one has taken its place, so from here on `seite` must
    // not be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite.isNull(); }));
    auto *naechste = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(naechste, nullptr);
    EXPECT_EQ(naechste->film().streamId(), 21) << "the best quality";
    EXPECT_TRUE(naechste->autoPlay());
    // The root page and the new film page make 2; pushed on top of the old page it would be 3.
    EXPECT_EQ(Navigator::instance().depth(), 2) << "in place of the page, not above it";
}

// The next part takes over the full screen of the film before it; leaving it gives the window back as it was before
// the first film, not in the full screen the next part found.
TEST_F(VodDetailScreenTest, TheNextPartInFullScreenGivesTheWindowBackAsItWasBeforeTheFirstFilm)
{
    using namespace std::chrono_literals;
    tmdb.answer("/movie/42", R"({"id":42,"belongs_to_collection":{"id":10}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":42,"title":"Tiefsee","release_date":"2021-03-05"},
        {"id":43,"title":"Tiefsee 2","release_date":"2023-06-01"}]})");
    liste << seitenFilm(20, u"Tiefsee 2"_s, {}, 2023);
    oeffnen();
    detailsGeben();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }));
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler && spieler->opened().size() == 1; }));
    h.waitForFrames();
    // Play has taken the window into full screen. This is the state the next page finds, and it
    // must not take it for the window's original one.
    EXPECT_TRUE(h.window()->windowState() & Qt::WindowFullScreen);
    spieler->sendDuration(100min);
    spieler->sendPlaying(true);
    spieler->sendPosition(99min);
    // The end of the film makes the page ask about the next part by itself, so nothing here calls
    // naechstenTeilAnbieten.
    spieler->sendCompleted();
    QPushButton *ja = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ja = h.window()->findChild<QPushButton *>(u"naechster-teil-ja"_s); }));
    h.waitForFrames();
    QTest::mouseClick(ja, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite.isNull(); }));
    auto *naechste = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(naechste, nullptr);
    // The new page was opened to play on its own and needs no click; its start still depends on a
    // player getting ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return naechste->state().spieler().gestartet(); }));
    h.waitForFrames();
    EXPECT_TRUE(h.window()->windowState() & Qt::WindowFullScreen) << "the next part plays in full screen";

    // Leaves full screen on the second page, which needs the window state from before the first
    // film to put it back.
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_TRUE(naechste->state().spieler().gestartet()) << "on a desktop the film plays on in its page";
    EXPECT_FALSE(h.window()->windowState() & Qt::WindowFullScreen) << "the window is back as it was";
}

TEST_F(VodDetailScreenTest, PlayGoesFullScreenWithTheBarAndBackKeepsTheFilmPlayingInThePage)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); })) << "acts once the player is ready";
    auto *platz = seite->findChild<QWidget *>(u"vod-video-platz"_s);
    EXPECT_FALSE(platz->isVisibleTo(seite));
    play->click();
    // The player can exist before Play is pressed, so the wait is for its first opened film and
    // not for the player alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler && spieler->opened().size() == 1; }));
    h.waitForFrames();
    auto *flaeche = seite->findChild<PlayerFlaeche *>();
    ASSERT_NE(flaeche, nullptr);
    EXPECT_TRUE(flaeche->isVisibleTo(seite));
    EXPECT_FALSE(seite->findChild<QWidget *>(u"vod-leiste"_s)->isVisibleTo(seite)) << "full screen: the video only";
    // In full screen the player surface covers the page completely.
    EXPECT_EQ(flaeche->size(), seite->size());
    EXPECT_TRUE(flaeche->steuerung()->isVisibleTo(seite)) << "the bar shows at the start";
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    spieler->sendDuration(std::chrono::minutes(100));
    spieler->sendPlaying(true);
    spieler->sendPosition(std::chrono::minutes(12));
    h.waitForFrames();
    // 12 minutes reported by the fake show as 12:00.
    EXPECT_EQ(flaeche->findChild<QLabel *>(u"player-position"_s)->text(), u"12:00"_s)
        << "the time follows the film while the bar shows from the start";
    // The offscreen platform's screen is not the harness's: the picture is taken at the harness's size.
    EXPECT_TRUE(h.window()->windowState() & Qt::WindowFullScreen);
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"film_player_controls"_s).size(), ScreenHarness::k720p);

    // On a desktop Back leaves full screen and the film goes on in the page, a player error below it.
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_TRUE(seite->state().spieler().gestartet());
    EXPECT_TRUE(platz->isVisibleTo(seite));
    // The same player surface has moved into the page's slot, so playback goes on without the
    // stream being opened again.
    EXPECT_TRUE(platz->isAncestorOf(flaeche));
    EXPECT_LE(platz->height(), 405);
    // Leaving full screen must not go through a stop, which would interrupt the stream.
    EXPECT_EQ(spieler->calls->filter(u"stop"_s).size(), 0);
    // The raw line of the engine names a 404; the page is expected to sort it by its kind and show
    // its own sentence.
    spieler->sendError(u"ffmpeg: http: HTTP error 404 Not Found"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text("vod-fehler").isEmpty(); }));
    EXPECT_EQ(text("vod-fehler"), u"Player error: The server does not have this stream."_s)
        << "the kind of failure, not the engine's line";
    h.waitForFrames();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"vod_detail_playing"_s).size(), ScreenHarness::k720p);
}

// A film of a portal that does not answer when Play asks it for the film's link is told as the lists tell it, over the
// full-screen picture and, back in the page, under it; Play tries again. "film_portal_down.png".
TEST_F(VodDetailScreenTest, AFilmWhosePortalDoesNotAnswerSaysSoInFullScreenAndPlayTriesAgain)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }));
    // From now on the fake fails to get an address for the film, with the text the program uses
    // for a source that does not answer. The player already exists here, because the button became
    // enabled.
    spieler->ohneAdresse = QString::fromLatin1(kQuelleAntwortetNicht);
    play->click();
    // Built from the program's own translations, so the test checks which message is chosen and
    // not its wording.
    const QString erwartet = u"Player error: "_s + L::of(seite).ladeFehlerKeineAntwort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text("video-fehler").isEmpty(); })) << "nothing said over the picture";
    EXPECT_EQ(text("video-fehler"), erwartet);
    // The failure does not throw the user out of full screen; the message lies over the picture.
    EXPECT_TRUE(seite->state().spieler().vollbild());
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    h.savePicture(u"film_portal_down"_s);

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(text("vod-fehler"), erwartet) << "under the video in the page";
    // The portal answers again, so the second attempt can succeed.
    spieler->ohneAdresse.reset();
    play->click();
    // The failed attempt was counted as well, so the retry is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler->opened().size() == 2; }));
    h.waitForFrames();
    // A successful start clears the message in both places.
    EXPECT_TRUE(text("video-fehler").isEmpty());
    EXPECT_TRUE(text("vod-fehler").isEmpty());
}

// The film plays on in the page's slot after full screen: the picture lies exactly on the slot however the page
// scrolls and the window changes, and however full screen was left.
TEST_F(VodDetailScreenTest, BackFromFullScreenThePictureKeepsToItsSlotThroughScrollAndResize)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }));
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler && spieler->opened().size() == 1; }));
    h.waitForFrames();
    auto *bild = seite->findChild<QWidget *>(u"fake-video"_s);
    bildMalen(bild);
    spieler->sendDuration(std::chrono::minutes(100));
    spieler->sendPlaying(true);
    spieler->sendPosition(std::chrono::minutes(12));
    auto *platz = seite->findChild<QWidget *>(u"vod-video-platz"_s);
    auto *flaeche = seite->findChild<QScrollArea *>(u"vod-flaeche"_s);
    // Lets the layout settle and then compares the picture with its slot in window coordinates.
    // `wann` names the step in a failure, since the same check runs several times.
    const auto imPlatz = [&](const char *wann) {
        h.waitForFrames();
        ASSERT_TRUE(platz->isVisible()) << wann;
        EXPECT_EQ(imFenster(bild), imFenster(platz)) << wann;
    };

    h.press(Qt::Key_Escape);
    EXPECT_FALSE(seite->state().spieler().vollbild());
    imPlatz("back from full screen");
    h.savePicture(u"vod_detail_inline_after_fullscreen"_s);
    // Scrolling moves the slot with the page's content, and the picture has to follow it exactly.
    h.wheel(flaeche->viewport());
    imPlatz("after a wheel step down");
    h.window()->resize(1100, 640);
    imPlatz("after a resize");

    // Full screen again by the bar's button, left by the exit key.
    auto *spielerFlaeche = seite->findChild<PlayerFlaeche *>();
    // The bar hides itself after a while, and its button has to be visible for a mouse click to
    // hit it.
    spielerFlaeche->leiste().showControls();
    h.waitForFrames();
    QTest::mouseClick(spielerFlaeche->findChild<QToolButton *>(u"player-vollbild"_s), Qt::LeftButton);
    h.waitForFrames();
    ASSERT_TRUE(seite->state().spieler().vollbild());
    h.press(Qt::Key_Escape);
    // Going into full screen and back a second time shows that the surface returns to the slot,
    // and not just after the first start.
    imPlatz("the second return");
    h.wheel(flaeche->viewport(), 120);
    imPlatz("after a wheel step up");
}

// One click on the position slider seeks the film to the point clicked, in full screen and in the page, and the
// page stays where it is.
TEST_F(VodDetailScreenTest, AClickOnThePositionSliderSeeksThereInFullScreenAndInThePage)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }));
    h.click(play);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler && spieler->opened().size() == 1; }));
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    spieler->sendDuration(std::chrono::minutes(100));
    spieler->sendPlaying(true);
    spieler->sendPosition(std::chrono::minutes(12));
    // The offscreen platform's screen is not the harness's: the window keeps the harness's size.
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    auto *zeitleiste = seite->findChild<PlayerFlaeche *>()->findChild<QSlider *>(u"timebar"_s);
    auto *flaeche = seite->findChild<QScrollArea *>(u"vod-flaeche"_s);
    // Clicks at a fraction of the slider's width and checks the seek it causes. Earlier calls are
    // cleared first, so that exactly one seek has to follow.
    const auto klickBei = [&](double anteil) {
        spieler->calls->clear();
        h.click(zeitleiste, QPoint(qRound(anteil * zeitleiste->width()), zeitleiste->height() / 2));
        const QStringList seeks = spieler->calls->filter(u"seek "_s);
        ASSERT_EQ(seeks.size(), 1);
        // The call reads "seek " and the milliseconds, so five characters are skipped. Of 100
        // minutes, which are 6,000,000 ms, 0.75 gives 4,500,000; the tolerance of 120,000 is two
        // percent of the film.
        EXPECT_NEAR(seeks.first().mid(5).toLongLong(), anteil * 6'000'000, 120'000);
    };

    ASSERT_TRUE(seite->state().spieler().vollbild());
    klickBei(0.75);
    h.savePicture(u"film_player_seek_click_fullscreen"_s);

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_FALSE(seite->state().spieler().vollbild());
    // Taken after the return to the page, since the video slot that has appeared changes the
    // page's content.
    const int stand = flaeche->verticalScrollBar()->value();
    klickBei(0.3);
    EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand);
    h.savePicture(u"film_player_seek_click_inline"_s);
}

// The same page and data on a TV, where the keys of the remote move the focus.
class VodDetailScreenTvTest : public VodDetailScreenTest
{
protected:
    VodDetailScreenTvTest() : VodDetailScreenTest(ScreenHarness::kTv) {}
};

TEST_F(VodDetailScreenTvTest, TheRemoteReachesTrailerChipAndCastAndBackLeavesThePage)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    EXPECT_EQ(h.focusLabel(), u"poster-play"_s);

    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"merken"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"poster-play"_s);

    // The buttons between Play and the trailer may vary, so the test walks until it is there,
    // three steps at most.
    for (int i = 0; i < 3 && h.focusLabel() != u"vod-trailer"_s; ++i)
        h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"vod-trailer"_s);
    for (int i = 0; i < 3 && !h.focusLabel().startsWith(u"variante-"_s); ++i)
        h.press(Qt::Key_Down);
    EXPECT_TRUE(h.focusLabel().startsWith(u"variante-"_s)) << h.focusLabel().toStdString();
    h.advanceMs(300);
    EXPECT_EQ(h.savePicture(u"vod_detail_tv"_s).size(), ScreenHarness::kTvScreen);

    for (int i = 0; i < 4 && !qobject_cast<CastKarte *>(QApplication::focusWidget()); ++i)
        h.press(Qt::Key_Down);
    // Kept as a pointer to compare later: Back has to return to this very card and not just to
    // some card of the strip.
    auto *karte = qobject_cast<CastKarte *>(QApplication::focusWidget());
    ASSERT_NE(karte, nullptr) << h.focusLabel().toStdString();
    h.press(Qt::Key_Return);
    auto *person = qobject_cast<PersonMoviesScreen *>(Navigator::instance().top());
    ASSERT_NE(person, nullptr);
    // The person's page is opened for the card that had the focus, whichever it was.
    EXPECT_EQ(person->person().name, karte->person().name);

    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().top(), seite.data());
    EXPECT_EQ(QApplication::focusWidget(), karte) << "back on the card it left from";

    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().depth(), 1);
    // The page leaves the stack at once but is deleted later through the event loop, so its end is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite.isNull(); }));
}

TEST_F(VodDetailScreenTvTest, AHugePlotShowsItsStartAndATitleWithALineBreakStaysOnOneLine)
{
    // The same film at TV size, where other fonts and widths could break the title onto a second
    // line.
    langerFilmOeffnen();
    langerFilmGezeigt(u"vod_detail_long_plot_tv"_s);
}

TEST_F(VodDetailScreenTvTest, OkPlaysTheFilmAndBackStopsItKeepsThePositionAndReturnsToPlay)
{
    oeffnen();
    detailsGeben();
    allesAbwarten();
    // Play has to be ready before the key is pressed, as a press on the disabled button would do
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spieler().bereit(); }));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"poster-play"_s);

    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler && spieler->opened().size() == 1; }));
    h.waitForFrames();
    // In full screen the video itself has the focus, so the arrow keys seek and do not move
    // between controls.
    EXPECT_EQ(h.focusLabel(), u"video"_s);
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    spieler->sendDuration(std::chrono::minutes(100));
    spieler->sendPlaying(true);
    spieler->sendPosition(std::chrono::minutes(12));
    h.waitForFrames();
    EXPECT_EQ(seite->findChild<QLabel *>(u"player-position"_s)->text(), u"12:00"_s)
        << "the time follows the film while the bar shows from the start";
    h.waitForFrames();
    EXPECT_EQ(h.savePicture(u"vod_detail_playing_tv"_s).size(), ScreenHarness::kTvScreen);

    // A held forward key: one jump on the press, then 60 s a second until the real release.
    h.press(Qt::Key_Right);
    // One jump is 60 seconds: from 12 minutes, 720,000 ms, to 780,000.
    EXPECT_EQ(spieler->calls->filter(u"seek"_s).last(), u"seek 780000"_s);
    // The fake does not move by itself after a seek. Reporting the new position gives the next
    // jump its starting point.
    spieler->sendPosition(std::chrono::minutes(13));
    h.press(Qt::Key_Right, true);
    EXPECT_EQ(spieler->calls->filter(u"seek"_s).last(), u"seek 840000"_s);
    spieler->sendPosition(std::chrono::minutes(14));
    // A held key can send releases marked as repeats; such a release must not end the seeking, so
    // the next second brings another jump.
    h.release(Qt::Key_Right, true);
    h.advanceMs(1'000);
    // 14 minutes are 840,000 ms, and one second of holding adds 60,000.
    EXPECT_EQ(spieler->calls->filter(u"seek"_s).last(), u"seek 900000"_s) << "a repeated release goes on";
    spieler->sendPosition(std::chrono::minutes(15));
    h.release(Qt::Key_Right);
    const qsizetype seeks = spieler->calls->filter(u"seek"_s).size();
    // Three more seconds would have meant three more jumps if the timer were still running.
    h.advanceMs(3'000);
    EXPECT_EQ(spieler->calls->filter(u"seek"_s).size(), seeks) << "the real release ends it";

    // Down shows the bar on play/pause; the arrows walk its controls.
    h.advanceMs(PlayerLeisteState::kAusblendenMs);
    auto *flaeche = seite->findChild<PlayerFlaeche *>();
    EXPECT_FALSE(flaeche->leiste().sichtbar());
    h.press(Qt::Key_Down);
    EXPECT_TRUE(flaeche->leiste().sichtbar());
    EXPECT_EQ(h.focusLabel(), u"play-btn"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"player-vorspulen"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"player-vorspulen"_s) << "down in the bar does nothing in full screen";
    for (QWidget *k : flaeche->steuerung()->findChildren<QToolButton *>()) {
        // The right edge of each visible button has to lie within the surface, so that no control
        // is cut off at TV size.
        if (k->isVisibleTo(flaeche)) {
            EXPECT_LE(k->mapTo(flaeche, QPoint(k->width(), 0)).x(), flaeche->width()) << k->objectName().toStdString();
        }
    }
    h.waitForFrames();
    EXPECT_EQ(h.savePicture(u"film_player_controls_tv"_s).size(), ScreenHarness::kTvScreen);

    // On a TV one Back ends the film even while the bar is showing, unlike on a desktop, where it
    // plays on in the page.
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->state().spieler().gestartet(); }));
    h.waitForFrames();
    EXPECT_EQ(spieler->calls->last(), u"stop"_s);
    EXPECT_EQ(Navigator::instance().top(), seite.data()) << "Back stopped the film, the page stays";
    EXPECT_EQ(h.focusLabel(), u"poster-play"_s);
    // 15:00 is the last position the fake reported, kept when the film was stopped.
    EXPECT_EQ(seite->findChild<QPushButton *>(u"poster-play"_s)->text(), u"Resume at 15:00"_s);
    EXPECT_FALSE(seite->findChild<QWidget *>(u"vod-video-platz"_s)->isVisibleTo(seite));
}

} // namespace
