/*
 * Exercises the live player with either a scripted player or the real controller and engine on
 * loopback streams, sometimes as a whole LivePlayerScreen on a harness window and sometimes as a
 * bare LivePlayerScreenState. A few builder functions fill a LivePlayerUmgebung with clock,
 * addresses, programme lookup and player factory, and the tests then change single fields of it.
 * Scripted tests move the harness's clock by hand and check state, widgets and the player's call
 * log, while tests on the real engine wait in real time. Settings, variant stores, navigator,
 * messenger and recording service are process-wide, so fakes installed there are taken out again
 * once the screen using them is gone.
 */
#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/player/engine_factory.h"
#include "core/utils/detached_task.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/app_harness.h"
#include "features/live/aufnahme_blatt.h"
#include "features/live/epg_guide_grid.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_preview_pane.h"
#include "features/live/picture_motion.h"
#include "features/live/standstill_watch.h"
#include "features/live/variant_auswahl_fake.h"
#include "features/live/variant_sheet.h"
#include "l10n/app_localizations.h"
#include "player/fake_player_engine.h"
#include "player/media_kit_player_controller.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/case_names.h"
#include "support/fake_player_controller.h"
#include "support/fake_recordings.h"
#include "support/ffmpeg_stream.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/live_stream_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"
#include "support/work_under_way.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The harness's clock and addresses, in the foreground, without a programme guide; the player is the caller's.
LivePlayerUmgebung testUmgebung(test::ScreenHarness &h, AdressWahl &adressen)
{
    LivePlayerUmgebung u;
    // The environment borrows the harness's clock and scheduler and the caller's addresses through
    // plain pointers, so all of them have to outlive whatever screen or state is built from it.
    u.clock = &h.scheduler().clock;
    u.scheduler = &h.scheduler();
    u.adressWahl = &adressen;
    u.imHintergrund = [] { return false; };
    // The lookup answers at once with an empty list, so no programme is known. Tests that need a
    // running programme replace this field before they build the screen.
    u.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
    return u;
}

// The screen on the harness (in English) with a scripted player, reported through `player`, in the foreground.
LivePlayerUmgebung umgebung(test::ScreenHarness &h, AdressWahl &adressen, test::FakePlayerController *&player,
                            bool initHalten = false)
{
    // Several tests compare literal texts such as "Player error: The stream's server cannot be
    // reached.", which hold in English alone, so the language is fixed before a screen is built.
    setLocalizationScope(h.window(), u"en"_s);
    // A player's first opening waits for the variant stores' files: loaded here, the tests see the opening itself.
    QCoro::waitFor(VariantMemory::instance().init());
    QCoro::waitFor(VariantAuswahl::instance().init());
    LivePlayerUmgebung u = testUmgebung(h, adressen);
    // The factory runs when the screen asks for its player, and it writes the caller's pointer
    // through the captured reference. Until then the pointer is null, and the variable must live
    // as long as the environment can still be called.
    u.controller = [&player, initHalten] {
        auto fake = std::make_unique<test::FakePlayerController>();
        // A held init does not finish until the test calls freigeben with the same name, which
        // gives it time to look at the screen before the player is ready.
        if (initHalten)
            fake->halten(u"init"_s);
        // The raw pointer is taken before the return hands ownership to the screen. It does not
        // own the fake and is of no use once the screen is deleted.
        player = fake.get();
        return fake;
    };
    return u;
}

// Walks through one opening: init is held, so no view may exist; init is released, so the view
// appears and fills the screen; then an error arrives and must show as a readable message over
// that picture.
TEST(LivePlayerScreen, ShowsThePictureOnceThePlayerIsReadyAndTheErrorOverIt)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const LivePlayerUmgebung u = umgebung(h, adressen, player, true);
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/7.ts"_s});
    auto *screen = new LivePlayerScreen({arte}, 0, {arte}, h.window(), u);
    h.show(screen);

    EXPECT_EQ(screen->findChild<QWidget *>(u"fake-video"_s), nullptr) << "no view before the player is initialised";
    player->freigeben(u"init"_s);
    h.waitForFrames();
    QWidget *bild = screen->findChild<QWidget *>(u"fake-video"_s);
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->geometry(), screen->rect());
    // The call log must hold exactly this one entry. A second buildVideo would mean that the view
    // was made twice for one opening.
    EXPECT_EQ(player->calls->filter(u"buildVideo"_s), QStringList{u"buildVideo false"_s});

    EXPECT_EQ(screen->videoNode()->objectName(), u"live-video"_s);
    EXPECT_EQ(screen->barsNode()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(screen->pauseNode()->objectName(), u"live-pause"_s);

    player->sendError(u"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused"_s);
    h.waitForFrames();
    // The test does not depend on which label carries the message: the loop accepts a visible
    // label with exactly this text. A hidden label holding the same words does not count.
    bool gezeigt = false;
    for (QLabel *l : screen->findChildren<QLabel *>())
        gezeigt = gezeigt || (l->isVisible() && l->text() == u"Player error: The stream's server cannot be reached."_s);
    EXPECT_TRUE(gezeigt) << "the message of its kind, not the engine's line";
}

// An engine made before (the preview's) is ready at once, while the screen is still being built: the picture shows
// all the same.
TEST(LivePlayerScreen, APlayerThatIsReadyAtOnceStillGetsItsPicture)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const LivePlayerUmgebung u = umgebung(h, adressen, player);
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/7.ts"_s});
    auto *screen = new LivePlayerScreen({arte}, 0, {arte}, h.window(), u);
    // Checked before the screen is shown, because the case needs readiness to be reached while the
    // constructor still runs. Were init to end later, the test would only repeat the ordinary
    // order of events.
    ASSERT_TRUE(screen->state().playerIstBereit()) << "the fake's init ends at once";
    h.show(screen);
    EXPECT_NE(screen->findChild<QWidget *>(u"fake-video"_s), nullptr);
    EXPECT_EQ(player->calls->filter(u"buildVideo"_s).size(), 1);
}

// Makes the real engine's player for live use, without a sound device.
std::function<std::unique_ptr<PlayerController>()> echterSpieler(std::shared_ptr<EngineFactory> engines)
{
    // The returned function keeps its own share of the engine factory, so the factory lives as
    // long as the function does. A call makes a new controller, and controllers from one function
    // share that factory.
    return [engines] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.services.engines = engines;
        return std::make_unique<MediaKitPlayerController>(optionen);
    };
}

// The real engine on the system's clock, in the foreground, without a programme guide.
LivePlayerUmgebung echteEngineEchteUhr(AdressWahl &adressen)
{
    // Unlike testUmgebung this sets neither clock nor scheduler, so the harness's advanceMs does
    // not drive the player. Tests built on it have to let real time pass with qWaitFor.
    LivePlayerUmgebung u;
    u.controller = echterSpieler(std::make_shared<test::StummeEngines>(true));
    u.adressWahl = &adressen;
    u.imHintergrund = [] { return false; };
    u.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
    return u;
}

// The real engine on a loopback stream: the first picture arrives and stops the no-picture clock.
TEST(LivePlayerScreen, PlaysALoopbackStreamOnTheRealEngine)
{
    // An empty optional is taken to mean that the tool for making the stream is not installed. The
    // test is then skipped, not failed, and nothing further of it runs.
    const std::optional<QByteArray> stream = test::makeTestTransportStream(8);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/u/p/7.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    AdressWahl adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    {
        // The inner block destroys the state while the server, the addresses and the harness it
        // uses still exist. The wait behind the block then runs the event loop, so that the
        // engine's release can finish before they go too.
        LivePlayerScreenState state({arte}, 0, {arte}, echteEngineEchteUhr(adressen));
        // The arrival of the picture is read from the log, and on a timeout the whole log becomes
        // the failure message, since the engine's timing cannot be reconstructed afterwards.
        const bool bild =
            QTest::qWaitFor([&] { return !h.logLines().filter(u"ERSTES BILD nach"_s).isEmpty(); }, 20'000);
        EXPECT_TRUE(bild) << h.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(state.pictureSeen()) << "the picture stops the no-picture clock";
        EXPECT_FALSE(state.errorText());
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

// The real engine, the player's own clock on the test's scheduler.
LivePlayerUmgebung echteEngine(test::ScreenHarness &h, AdressWahl &adressen,
                               std::shared_ptr<EngineFactory> engines = std::make_shared<test::StummeEngines>(true))
{
    // Here the player's timers follow the harness's clock while the engine, its threads and its
    // sockets run in real time. A test may therefore have to move both: advanceMs for the timers
    // and qWait for the engine.
    LivePlayerUmgebung u = testUmgebung(h, adressen);
    u.controller = echterSpieler(std::move(engines));
    return u;
}

// The real engine on two loopback servers; the first dies while its stream plays.
TEST(LivePlayerScreen, OnTheRealEngineAStreamWhoseServerDiesMovesToTheOtherServer)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(2);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    // Both servers give the identical answer, so a picture alone does not tell which one is
    // playing. The test looks at the current address for that.
    const test::HttpTestServer::Reply antwort{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false};
    // The first server sits on the heap so that the test can end it in the middle of play with
    // reset(), while the second lives until the test returns. The emptied pointer also serves as
    // the mark that the server is dead.
    auto erster = std::make_unique<test::HttpTestServer>();
    test::HttpTestServer zweiter;
    ASSERT_TRUE(erster->start() && zweiter.start());
    erster->on("/live/u/p/7.ts", antwort);
    zweiter.on("/live/u/p/7.ts", antwort);
    const QString a = erster->baseUrl();
    const QString b = zweiter.baseUrl();
    AdressWahl adressen;
    // The address choice gets the same fake clock as the player, so that its time and the player's
    // timers move together when the test advances them.
    adressen.setClock(&h.scheduler().clock);
    adressen.uebernehmen({a, b}, {AdressModus::automatisch, AdressModus::automatisch});
    LivePlayerUmgebung u = echteEngine(h, adressen);
    // Stands in for asking an address whether it answers. While `a` is current the reply is true
    // as long as the first server exists and false after its reset; with another address current
    // it is true. The pointer is captured by reference, so the reply changes at the moment of the
    // reset.
    u.frageAdresse = [&adressen, &erster, a]() -> QCoro::Task<std::optional<bool>> {
        co_return adressen.aktuell() != a || erster != nullptr;
    };
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = a + u"/live/u/p/7.ts"_s});
    {
        LivePlayerScreenState state({arte}, 0, {arte}, u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        // The reset comes only after a picture was seen, so what follows is the loss of a playing
        // stream and not a failed first opening.
        erster.reset();
        // The stream plays out and ends; opening it again fails, and the player says that it tries again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.abgerissen(); }, 20'000))
            << h.logLines().join(u'\n').toStdString();
        EXPECT_FALSE(state.errorText()) << "not the engine's error";
        // The fake time moves on while the engine fails on the dead server, as long as the move takes.
        for (const QDeadlineTimer frist(60'000); !state.currentAddress()->startsWith(b) && !frist.hasExpired();) {
            // A turn gives the player one second of its own time and the engine about 20 ms of
            // real time to fail or connect. With a real limit of 60 s this makes at most about
            // 3,000 turns, and the loop ends earlier once the address begins with `b`.
            h.advanceMs(1'000);
            QTest::qWait(20);
        }
        EXPECT_TRUE(state.currentAddress()->startsWith(b)) << h.logLines().join(u'\n').toStdString();
        // A changed address does not yet mean that anything plays, so the test also waits for a
        // picture from the second server and for the end of buffering.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen() && !state.buffering(); }, 20'000));
        EXPECT_FALSE(state.errorText());
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

// True once the player's position has moved on by `ms` from where it stood when this was called.
bool bewegtSich(PlayerController &player, qint64 ms)
{
    // The first position reported after connecting becomes the base, and the function waits until
    // a later one is `ms` ahead. With a base of 5,000 and `ms` at 1,000, a report of 6,000 ends
    // the wait. If no position comes at all, the base stays empty and the answer is false after 20
    // s.
    std::optional<qint64> erste;
    qint64 letzte = 0;
    const QMetaObject::Connection c =
        QObject::connect(&player, &PlayerController::positionChanged, [&](std::chrono::milliseconds p) {
            if (!erste)
                erste = p.count();
            // The latest report is kept, not the highest. A jump back to 200 after a base of 5,000
            // gives a negative distance and does not count as movement.
            letzte = p.count();
        });
    const bool bewegt = QTest::qWaitFor([&] { return erste && letzte - *erste >= ms; }, 20'000);
    // The connected function writes to local variables of this call. Left connected, the next
    // position report would write to variables that no longer exist.
    QObject::disconnect(c);
    return bewegt;
}

// A live channel paced as a provider sends it: its provider goes away mid-play (the connection is reset, and nothing
// listens for a while) and comes back, or its stream ends cleanly. Either way the player says so, tries again and
// plays a moving picture once the stream is there again.
TEST(LivePlayerScreen, OnTheRealEngineADroppedStreamRecoversWhenTheProviderIsBack)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(90);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    // The two ways of losing a stream run one after the other, with a harness, a server and a
    // player of their own, so that connection counts and log lines of the first cannot leak into
    // the second.
    for (const bool sauber : {false, true}) {
        SCOPED_TRACE(sauber ? "the stream ends cleanly" : "the provider goes away and comes back");
        test::ScreenHarness h;
        QCoro::waitFor(AppSettings::instance().load());
        test::LiveStreamServer server(*stream, 90);
        ASSERT_TRUE(server.start());
        AdressWahl adressen;
        const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
        {
            LivePlayerScreenState state({arte}, 0, {arte}, echteEngineEchteUhr(adressen));
            ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
            ASSERT_TRUE(bewegtSich(state.controller(), 1'000));
            // Failures are counted by their log lines. The count taken before the interruption is
            // the base, so a failure logged earlier is not mistaken for a failed reopening.
            const auto fehlgeschlagen = [&h] { return h.logLines().filter(u"PLAYER FEHLER"_s).size(); };
            const qsizetype fehlerVorher = fehlgeschlagen();
            if (sauber)
                server.endCleanly();
            else
                server.cut();
            ASSERT_TRUE(QTest::qWaitFor([&] { return state.abgerissen(); }, 30'000))
                << h.logLines().join(u'\n').toStdString();
            EXPECT_TRUE(state.ring());
            EXPECT_FALSE(state.errorText());
            if (!sauber) {
                // Nothing listens: a reopen finds nothing, and once the player has dealt with that it still tries.
                ASSERT_TRUE(QTest::qWaitFor([&] { return fehlgeschlagen() > fehlerVorher; }, 30'000))
                    << h.logLines().join(u'\n').toStdString();
                // The failure's log line can come before the player has finished reacting to it.
                // Work already going is allowed to end first, so that the checks below see the
                // settled state.
                ASSERT_TRUE(test::letWorkUnderWayEnd());
                EXPECT_TRUE(state.abgerissen()) << "nothing listens: it is still trying";
                EXPECT_FALSE(state.errorText());
                // Needed in this branch alone: after cut() nothing listens, whereas a server whose
                // stream ended cleanly can take the next connection without help.
                ASSERT_TRUE(server.restart());
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !state.abgerissen() && state.pictureSeen(); }, 40'000))
                << h.logLines().join(u'\n').toStdString();
            // A seen picture could still be a single standing frame. Two seconds of advancing
            // position show that the reopened stream really plays.
            EXPECT_TRUE(bewegtSich(state.controller(), 2'000)) << "the picture moves again";
            EXPECT_FALSE(state.errorText());
            // A lower bound is used because the number of attempts that reach the server depends
            // on timing. Two is the least possible: the first opening and the one that recovered.
            EXPECT_GE(server.connections(), 2);
        }
        QTest::qWait(200); // the player releases the engine after the screen
    }
}

// The real engine under a page that covers it (the programme guide): its stream stops, so the provider never sees
// two connections at once, not even once the time in which a standstill counts has passed, and the channel chosen
// on that page plays in this player.
TEST(LivePlayerScreen, OnTheRealEngineACoveredPlayerHoldsNoConnectionAndTunesTheChannelChosenOverIt)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(30);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::LiveStreamServer server(*stream, 30);
    ASSERT_TRUE(server.start());
    AdressWahl adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    const LiveChannel kika({.streamId = 8, .name = u"Kika"_s, .url = server.baseUrl() + u"/live/u/p/8.ts"_s});
    {
        // The fake clock matters here, since it lets the test leap over the whole standstill
        // period at once, while the real engine closes its connection in real time.
        LivePlayerScreenState state({arte, kika}, 0, {arte, kika}, echteEngine(h, adressen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        ASSERT_TRUE(bewegtSich(state.controller(), 1'000));
        state.zudecken();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5'000)) << "the stream stops";
        // Goes one second beyond the point at which a standing picture counts as a standstill. A
        // watch still running under the cover would report a break now and open the stream again.
        h.advanceMs(StandstillWatch::kStillMs + 1'000);
        EXPECT_FALSE(state.abgerissen()) << "no standstill is noticed under the page";
        EXPECT_TRUE(h.logLines().filter(u"ABRISS"_s).isEmpty()) << h.logLines().join(u'\n').toStdString();
        EXPECT_EQ(server.connections(), 1) << "nothing reconnects under the page";
        // Uncovering with a channel tunes that channel in place of the one played before. The wait
        // returns when the call has finished, and the picture is awaited separately below.
        QCoro::waitFor(state.aufdecken(kika));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        EXPECT_EQ(state.channel().streamId(), 8);
        EXPECT_TRUE(bewegtSich(state.controller(), 1'000));
        // Two connections in total, one for Arte before the cover and one for Kika after it. The
        // count of those open at the same time, checked next, shows that they did not overlap.
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(server.mostOpenAtOnce(), 1);
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

// The real engine's stream of the preview goes on in the full-screen player: the provider sees one connection, and
// the picture keeps moving without a new first picture.
TEST(LivePlayerScreen, OnTheRealEngineThePreviewsStreamGoesOnInThePlayerOnItsOneConnection)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(30);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::LiveStreamServer server(*stream, 30);
    ASSERT_TRUE(server.start());
    AdressWahl adressen;
    Observable<int> revision{0};
    EpgVorrat vorrat;
    // The repository takes the store and the revision by reference, so both are declared before it
    // and are destroyed after it. Its fetch answers with an empty guide at once, as the test is
    // about the stream alone.
    EpgRepository epg(vorrat, revision, nullptr, [](qint64) -> QCoro::Task<ProviderResult<QList<EpgEntry>>> {
        co_return ProviderResult<QList<EpgEntry>>{QList<EpgEntry>{}};
    });
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    const auto engines = std::make_shared<test::StummeEngines>(true);
    LivePreviewUmgebung vorschauUmgebung;
    // The preview holds its player through a shared pointer, while the factory for the screen
    // makes a unique one. The wrapper converts the result and leaves the making to the same
    // function.
    vorschauUmgebung.controller = [spieler = echterSpieler(engines)] {
        return std::shared_ptr<PlayerController>(spieler());
    };
    vorschauUmgebung.adressWahl = &adressen;
    vorschauUmgebung.epg = &epg;
    vorschauUmgebung.imHintergrund = [] { return false; };
    {
        LivePreviewPane vorschau(vorschauUmgebung);
        vorschau.setInputs(arte, std::nullopt, true);
        // The handover is requested only once the preview has delivered, because there has to be a
        // running stream to pass on. The result is optional and is checked before use.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vorschau.geliefert(); }, 20'000));
        std::optional<LiveUebergabe> uebergabe = vorschau.uebergeben();
        ASSERT_TRUE(uebergabe);
        // The preview gets its new inputs after the handover, no longer before it. That this call
        // does not end the stream now held by `uebergabe` is shown below by the single connection
        // still being open.
        vorschau.setInputs(arte, std::nullopt, false);

        // This environment brings a player factory and an engine factory of its own. Had the
        // player used them in place of the handed-over stream, the server would count a second
        // connection.
        LivePlayerUmgebung u = echteEngineEchteUhr(adressen);
        // The channel is read out before the next line moves the handover away. In the opposite
        // order it would be read from a moved-from object.
        u.startVariante = uebergabe->kanal;
        u.uebernahme = std::move(uebergabe);
        LivePlayerScreenState state({arte}, 0, {arte}, std::move(u));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        EXPECT_TRUE(bewegtSich(state.controller(), 2'000)) << h.logLines().join(u'\n').toStdString();
        EXPECT_EQ(server.connections(), 1) << "the stream was not opened again";
        EXPECT_EQ(server.openConnections(), 1);
        // The log covers the preview as well as the player, and it must hold no line about a first
        // picture: the picture was already there when the player took over.
        EXPECT_TRUE(h.logLines().filter(u"ERSTES BILD"_s).isEmpty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5'000)) << "it ends with the player";
}

// A channel whose timestamps start again from an earlier value (here the same stream sent twice in a row) plays on
// through the jump on the real engine: its time runs forward, and nothing reopens it.
TEST(LivePlayerScreen, OnTheRealEngineAStreamWhoseTimestampsJumpBackPlaysOn)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(8);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    // The same 8 s of stream stand twice in a row, so after 8 s the timestamps fall back to their
    // start. The second argument gives the length of the whole, 16 s.
    test::LiveStreamServer server(*stream + *stream, 16);
    ASSERT_TRUE(server.start());
    AdressWahl adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    {
        LivePlayerScreenState state({arte}, 0, {arte}, echteEngineEchteUhr(adressen));
        qint64 letzte = -1;
        int zurueck = 0;
        QObject::connect(&state.controller(), &PlayerController::positionChanged, &state,
                         [&](std::chrono::milliseconds p) {
                             // The comparison adds one whenever a position is lower than the one
                             // before it. Reports of 7,960 and then 0 would count once; the start
                             // value of -1 keeps the first report from counting.
                             zurueck += p.count() < letzte;
                             letzte = p.count();
                         });
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        // Ten seconds lie two seconds behind the joint, so this position can be reached only if
        // the reported time continues across the jump and does not start again from zero.
        EXPECT_TRUE(QTest::qWaitFor([&] { return letzte >= 10'000; }, 30'000))
            << "past the jump at 8 s; last position " << letzte;
        EXPECT_EQ(zurueck, 0);
        EXPECT_TRUE(h.logLines().filter(u"SPRUNG"_s).isEmpty());
        EXPECT_TRUE(h.logLines().filter(u"ABRISS"_s).isEmpty());
        EXPECT_EQ(server.connections(), 1);
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

// On the real engine with a buffer target of 60 s, which a live stream never fills: when the provider falters the ring
// shows over the standing picture, stays while it stands, and goes once its frames follow one another again, long
// before the engine's buffer is full. Judged on the stream's own time, as far as the picture had moved on when the ring
// went: a little more than the 100 ms of frames that make it move, where the engine waits for a minute of stream.
TEST(LivePlayerScreen, OnTheRealEngineTheRingGoesOnceFramesFlowWhileTheBufferIsBelowItsTarget)
{
    // More than ten times the 120 ms a quiet machine shows: a busy one takes the frames in later, and more at once.
    constexpr qint64 kHoechstensWeiterMs = 2'000;
    const std::optional<QByteArray> stream = test::makeTestTransportStream(30);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    // The settings are process-wide. They are changed after the load and before the state is made,
    // so that its player starts with the fixed target of 60 s.
    AppSettings::instance().bufferAuto = false;
    AppSettings::instance().bufferSecs = 60;
    test::LiveStreamServer server(*stream, 30);
    ASSERT_TRUE(server.start());
    AdressWahl adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    {
        LivePlayerScreenState state({arte}, 0, {arte}, echteEngineEchteUhr(adressen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.pictureSeen(); }, 20'000));
        ASSERT_TRUE(bewegtSich(state.controller(), 1'000));
        EXPECT_FALSE(state.ring());

        // The stream's position of the last frame shown, where it stood as the ring showed and where it was as the
        // ring went, and the new frames in between; the times only for the message.
        QElapsedTimer uhr;
        // This clock serves the failure message alone. The verdict compares positions of the
        // stream, so a slow machine does not turn the result by taking longer.
        uhr.start();
        qint64 letzte = -1;
        int unterRing = 0;
        std::optional<std::pair<qint64, qint64>> an, aus; // ms of the stream, ms of the clock
        QObject::connect(&state.controller(), &PlayerController::framePosition, &state,
                         [&](std::chrono::milliseconds p) {
                             // A report counts when the ring is showing and the position differs
                             // from the previous one, so the same frame reported twice counts
                             // once. The comparison has to come before `letzte` is overwritten.
                             unterRing += an && !aus && p.count() != letzte;
                             letzte = p.count();
                         });
        // Each moment is stored once: the ring's first appearance and its first disappearance
        // after that. Later changes of the ring leave both pairs alone, because they are already
        // filled.
        QObject::connect(&state, &LivePlayerScreenState::geaendert, &state, [&] {
            if (state.ring() && !an)
                an = {letzte, uhr.elapsed()};
            else if (!state.ring() && an && !aus)
                aus = {letzte, uhr.elapsed()};
        });
        // The server stalls only after both listeners are connected and the ring was seen to be
        // off, so the appearance recorded below belongs to this stall and not to the opening.
        server.stocken(4'000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return an.has_value(); }, 30'000))
            << "the lead runs out and the picture stands" << h.logLines().join(u'\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return aus.has_value(); }, 60'000))
            << "the ring stays over the picture" << h.logLines().join(u'\n').toStdString();
        const std::string wann = "ring shown at " + std::to_string(an->second) + " ms at " + std::to_string(an->first) +
                                 " ms of the stream, gone at " + std::to_string(aus->second) + " ms at " +
                                 std::to_string(aus->first) + " ms after " + std::to_string(unterRing) + " new frames";
        EXPECT_GE(unterRing, 2) << "the ring stays while the picture stands, until frames follow one another: " << wann;
        // Subtracts the stream position at which the ring appeared from the one at which it went.
        // Shown at 5,000 and gone at 5,120, for example, gives 120 ms, well within the limit of
        // 2,000.
        EXPECT_LE(aus->first - an->first, kHoechstensWeiterMs)
            << "the ring goes once frames follow one another, not once the buffer is full: " << wann;
        EXPECT_FALSE(state.errorText());
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

// Without a usable engine, and with an address the player refuses, the reason shows at once and stays.
TEST(LivePlayerScreen, OnTheRealControllerAMissingEngineAndARefusedAddressShowTheirReasonWithoutRetries)
{
    // A factory that yields an empty engine pointer and gives its reason through
    // unavailableReason. The state is expected to show exactly that text.
    struct OhneEngine final : EngineFactory
    {
        QCoro::Task<std::unique_ptr<PlayerEngine>> create() override { co_return std::unique_ptr<PlayerEngine>(); }
        QString unavailableReason() override { return u"Die Medien-Engine fehlt (Test)"_s; }
    };
    // The rows reach the same outcome by different causes: in the first the engine is missing, in
    // the second a usable factory is there but the address has the scheme "file".
    const struct
    {
        const char *fall;
        std::shared_ptr<EngineFactory> engines;
        QString adresse;
        QString grund;
    } faelle[] = {
        {"no engine", std::make_shared<OhneEngine>(), u"http://127.0.0.1:8001/live/u/p/7.ts"_s,
         u"Die Medien-Engine fehlt (Test)"_s},
        {"a local file for a network player", std::make_shared<test::StummeEngines>(), u"file:///tmp/live/7.ts"_s,
         u"Adresse nicht erlaubt (file)"_s},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        test::ScreenHarness h;
        QCoro::waitFor(AppSettings::instance().load());
        AdressWahl adressen;
        const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = f.adresse});
        {
            LivePlayerScreenState state({arte}, 0, {arte}, echteEngine(h, adressen, f.engines));
            EXPECT_TRUE(QTest::qWaitFor([&] { return state.errorText() == f.grund; }, 20'000))
                << qPrintable(state.errorText().value_or(u"-"_s));
            EXPECT_FALSE(state.buffering());
            // A full minute passes on the player's clock after the reason appeared. The text must
            // not change, and the log must not say that a picture failed to come, as it would if
            // the no-picture clock were still running.
            h.advanceMs(60'000);
            EXPECT_EQ(state.errorText(), f.grund);
            EXPECT_TRUE(h.logLines().filter(u"KEIN BILD"_s).isEmpty());
        }
        QTest::qWait(100);
    }
}

// A quality cache holding just the values a test enters. An id without an entry yields an empty
// optional, which is different from an entry whose fields are zero: the first shows as not yet
// measured, the second shows what it does contain.
struct Gemessen final : StreamQualityCache
{
    QMap<qint64, StreamQuality> werte;
    std::optional<StreamQuality> quality(qint64 streamId) const override
    {
        // QMap::value would return a default-made entry for an unknown id, and that would look
        // like a measurement. The contains check keeps the two cases apart.
        return werte.contains(streamId) ? std::optional(werte.value(streamId)) : std::nullopt;
    }
};

// Collects the label texts that would be seen if `w` itself were shown: isVisibleTo judges
// visibility relative to `w`, so a label hidden inside it is left out.
QStringList sichtbareTexte(const QWidget *w)
{
    QStringList texte;
    for (const QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w))
            texte << l->text();
    return texte;
}

// Follows the sheet through its whole use: opened from the badge, all ticks removed, a variant
// chosen by hand, then opened again and closed with Escape without a change. The parts build on
// one another, so their order matters.
TEST(LivePlayerScreen, TheQualityBadgeOpensTheSheetWhoseTicksAndRowsChooseTheVariant)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().bundleChannels = true;
    Gemessen gemessen;
    // Variant 2 has full values and reads "1080i · 6.5 Mbit/s", the 6500 becoming 6.5. Variant 3
    // has no picture size and reads "1.8 Mbit/s" alone. Variant 1 gets no entry and appears as not
    // yet measured.
    gemessen.werte[2] = StreamQuality{1920, 1080, 6500, true, 0};
    gemessen.werte[3] = StreamQuality{0, 0, 1800, std::nullopt, 0};
    // The cache is installed as a plain pointer to a local object, so it has to be taken out again
    // before the test returns. The same goes for the variant choice below.
    StreamQualityCache::install(&gemessen);
    test::VariantAuswahlFake haken;
    VariantAuswahl::install(&haken);
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const LivePlayerUmgebung u = umgebung(h, adressen, player);
    const auto kanal = [](qint64 id, const QString &name) {
        return LiveChannel({.streamId = id, .name = name, .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
    };
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s),
                                     kanal(4, u"Kika"_s)};
    // The zap list holds Arte FHD alone, while `alle` is the pool in which its variants are found.
    // The screen starts on the FHD entry, yet the badge is expected to name HD, the variant that
    // the automatic choice plays.
    auto *screen = new LivePlayerScreen({alle[0]}, 0, alle, h.window(), u);
    h.show(screen);
    h.waitForFrames();
    ASSERT_TRUE(screen->qualityBadge()->isVisible());
    EXPECT_EQ(screen->qualityBadge()->text(), u"HQ HD"_s);

    screen->qualityBadge()->click();
    h.waitForFrames();
    auto *sheet = screen->findChild<VariantSheet *>();
    ASSERT_NE(sheet, nullptr);
    const L t = AppTexte::texte();
    const QStringList texte = sichtbareTexte(sheet);
    for (const QString &erwartet : {t.liveChooseQuality(), t.liveAutomatikHinweis(), t.liveMitInAutomatik(),
                                    u"1080i · 6.5 Mbit/s"_s, u"1.8 Mbit/s"_s, t.liveNotMeasuredYet()})
        EXPECT_TRUE(texte.contains(erwartet)) << qPrintable(erwartet) << '\n' << qPrintable(texte.join(u'\n'));
    EXPECT_EQ(h.focusLabel(), u"variante-2"_s) << "the playing variant's row";

    // Unticking every level tells the user that nothing changes on its own; the sheet stays open.
    for (const qint64 id : {1, 2, 3})
        sheet->findChild<QCheckBox *>(u"automatik-%1"_s.arg(id))->click();
    h.waitForFrames();
    EXPECT_EQ(haken.aus, (QSet<qint64>{1, 2, 3}));
    EXPECT_TRUE(sichtbareTexte(sheet).contains(t.liveAutomatikAus()));
    // One log line per removed tick, in the order of the clicks. Comparing the complete list also
    // rules out extra lines from the rows being redrawn.
    EXPECT_EQ(h.logLines().filter(u"AUTOMATIK-AUSWAHL"_s),
              (QStringList{u"AUTOMATIK-AUSWAHL Arte FHD: raus"_s, u"AUTOMATIK-AUSWAHL Arte HD: raus"_s,
                           u"AUTOMATIK-AUSWAHL Arte SD: raus"_s}));
    // With every level unticked the badge changes its mark but still says HD: removing the ticks
    // does not switch the playing variant.
    EXPECT_EQ(screen->qualityBadge()->text(), u"✋ HD"_s);

    QPointer<VariantSheet> offen(sheet);
    sheet->findChild<QPushButton *>(u"variante-1"_s)->click();
    h.waitForFrames();
    // A closed sheet is deleted later, through the event queue. Sending the pending deletions here
    // makes the guarded pointer become null at a known moment, so the next check does not depend
    // on the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull());
    EXPECT_EQ(screen->state().channel().name(), u"Arte FHD"_s);
    EXPECT_TRUE(screen->state().variantLocked());
    EXPECT_EQ(player->opened().last(), alle[0].url());

    // Escape closes a sheet without a change.
    screen->showVariantPicker();
    h.waitForFrames();
    offen = screen->findChild<VariantSheet *>();
    h.press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull());
    EXPECT_EQ(screen->state().channel().name(), u"Arte FHD"_s);

    // The screen goes first, while the cache and the variant choice it uses are still installed.
    // After that both pointers are reset, before the local objects behind them end.
    delete screen;
    StreamQualityCache::install(nullptr);
    VariantAuswahl::install(nullptr);
}

// The wheel zaps while the quality sheet is open: the sheet belongs to the channel left and closes.
TEST(LivePlayerScreen, TheQualitySheetClosesOnAZapAndItsChannelKeepsItsChoice)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().bundleChannels = true;
    test::VariantAuswahlFake haken;
    VariantAuswahl::install(&haken);
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const auto kanal = [](qint64 id, const QString &name) {
        return LiveChannel({.streamId = id, .name = name, .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
    };
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Kika FHD"_s),
                                     kanal(4, u"Kika HD"_s)};
    // The zap list has one entry per channel group, Arte FHD and Kika FHD, and all four variants
    // stand in the second list. One zap therefore moves from group to group and not from quality
    // to quality.
    auto *screen = new LivePlayerScreen({alle[0], alle[2]}, 0, alle, h.window(), umgebung(h, adressen, player));
    h.show(screen);
    h.waitForFrames();
    screen->qualityBadge()->click();
    h.waitForFrames();
    QPointer<VariantSheet> sheet = screen->findChild<VariantSheet *>();
    ASSERT_FALSE(sheet.isNull());

    const QPoint oben(screen->width() / 2, screen->height() / 4);
    // An angle of -120 is one notch of a usual mouse wheel, turned towards the user. No scroll
    // phase is given, as a plain wheel has none.
    QWheelEvent rad(QPointF(oben), QPointF(screen->mapToGlobal(oben)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&rad);
    // The event is handed to notify directly, because QCoreApplication::sendEvent would clear the
    // spontaneous mark just set. It goes to the widget under the point, as it would with a real
    // mouse.
    qApp->notify(h.window()->childAt(oben), &rad);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "a zap closes the sheet at once";
    // The sheet must already be gone before any time passes. The channel is checked after a
    // further 180 ms on the fake clock, and it is Kika HD although the zap list names Kika FHD.
    h.advanceMs(180);
    EXPECT_EQ(screen->state().channel().name(), u"Kika HD"_s);

    // A sheet opened on the new channel picks for it, and the tune of the next zap closes that one too.
    screen->showVariantPicker();
    h.waitForFrames();
    sheet = screen->findChild<VariantSheet *>();
    ASSERT_FALSE(sheet.isNull());
    // The sheet carries the key of the channel group it was opened for. It has to match the group
    // now playing, otherwise a row pressed in it would store the choice under the channel that was
    // left.
    EXPECT_EQ(sheet->schluessel(), screen->state().baseKey());
    sheet->findChild<QPushButton *>(u"variante-3"_s)->click();
    h.waitForFrames();
    EXPECT_EQ(screen->state().channel().name(), u"Kika FHD"_s);
    // The choice is recorded once, as the group's key followed by the variant's id. The Arte sheet
    // that the zap closed must have left no entry.
    EXPECT_EQ(haken.handWahlen, QStringList{screen->state().baseKey() + u"=3"_s});
    screen->showVariantPicker();
    h.waitForFrames();
    sheet = screen->findChild<VariantSheet *>();
    // Calls tune() directly, without a zap before it, to show that tuning by itself closes an open
    // sheet.
    QCoro::waitFor(screen->state().tune());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());

    delete screen;
    VariantAuswahl::install(nullptr);
}

// `n` frames of the fake player from `ab` ms of its stream on, 40 ms apart.
void bilder(test::ScreenHarness &h, test::FakePlayerController &player, qint64 ab, int n)
{
    // The clock moves before the frame is sent, so even the first frame comes 40 ms after the
    // call. With `ab` at 10,000 and `n` at 4 the positions are 10,000, 10,040, 10,080 and 10,120,
    // and 160 ms have passed.
    for (int i = 0; i < n; ++i) {
        h.advanceMs(40);
        player.sendFramePosition(std::chrono::milliseconds(ab + 40 * i));
    }
    h.waitForFrames();
}

// Three channels with ids 1 to 3 whose names share no base, so none is a quality variant of
// another and a zap always lands on the entry named in the list.
QList<LiveChannel> playerDreiKanaele()
{
    QList<LiveChannel> kanaele;
    for (const auto &[id, name] : {std::pair{1, u"Arte"_s}, {2, u"Kika"_s}, {3, u"Phoenix"_s}})
        kanaele << LiveChannel(
            {.streamId = id, .name = name, .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
    return kanaele;
}

// The route stack of the window with a channel list under the player, so that leaving shows.
struct Routen
{
    // After the constructor the navigator's depth is 1, and with the player pushed it is 2. Tests
    // read a depth of 1 as the player having been left.
    explicit Routen(test::ScreenHarness &h) : stapel(new QStackedWidget(h.window()))
    {
        Navigator::instance().attach(stapel);
        Navigator::instance().push([](QWidget *parent) {
            auto *liste = new QWidget(parent);
            liste->setObjectName(u"liste"_s);
            return liste;
        });
    }
    ~Routen()
    {
        // The navigator outlives this object, so it lets go of the stack before the stack is
        // deleted. The deletion happens in the destructor's body, before the member `adressen`,
        // which the player's environment points to, is destroyed.
        Navigator::instance().attach(nullptr);
        delete stapel;
    }

    // The player of `dreiKanaele` at the first, pushed over the list and shown.
    LivePlayerScreen *zeigePlayer(test::ScreenHarness &h)
    {
        const LivePlayerUmgebung u = umgebung(h, adressen, fake);
        const QList<LiveChannel> kanaele = playerDreiKanaele();
        // The function given to push refers to local variables by reference, so it is valid only
        // while this method runs. It relies on push building the page before it returns.
        Navigator::instance().push(
            [&](QWidget *parent) { return new LivePlayerScreen(kanaele, 0, kanaele, parent, u); });
        h.show(stapel);
        h.waitForFrames();
        // The cast yields null when the page on top is not the player, so a failed push shows at
        // the caller and not as a wrong object.
        return qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    }

    QStackedWidget *stapel;
    AdressWahl adressen;
    test::FakePlayerController *fake = nullptr;
};

// Reads a line such as "2 / 3  •  Kika": the place counted from one, the length of the list and
// the channel's name. The label is used without a null check, so it has to exist.
QString titel(LivePlayerScreen *screen)
{
    return screen->topBar()->findChild<QLabel *>(u"live-titel"_s)->text();
}

// A press and release of `button` where the user points in the window: the widget there receives it.
void klick(QWidget *fenster, QPoint ort, Qt::MouseButton button = Qt::LeftButton)
{
    // childAt gives null where no child lies under the point, and the window itself then takes the
    // click. The point is converted into the receiver's own coordinates, which mouseClick expects.
    QWidget *ziel = fenster->childAt(ort);
    ziel = ziel ? ziel : fenster;
    QTest::mouseClick(ziel, button, {}, ziel->mapFrom(fenster, ort));
}

TEST(LivePlayerScreen, TheVideoKeysZapLeaveAndOpenTheGuideWhileEscapeOnTheBarsOnlyReturnsToTheVideo)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    Routen routen(h);
    LivePlayerScreen *screen = routen.zeigePlayer(h);
    ASSERT_EQ(h.focusLabel(), u"live-video"_s);
    EXPECT_EQ(titel(screen), u"1 / 3  •  Arte"_s);

    // The rows continue from one another, starting at 1 of 3. Down goes back past the beginning to
    // 3, Channel Up goes past the end to 1, and Page Up and Up then step to 2 and 3. Changing the
    // order changes the expected titles.
    const std::pair<int, QString> zaps[] = {{Qt::Key_Down, u"3 / 3  •  Phoenix"_s},
                                            {Qt::Key_ChannelUp, u"1 / 3  •  Arte"_s},
                                            {Qt::Key_PageUp, u"2 / 3  •  Kika"_s},
                                            {Qt::Key_Up, u"3 / 3  •  Phoenix"_s}};
    for (const auto &[taste, erwartet] : zaps) {
        EXPECT_TRUE(h.press(taste));
        EXPECT_EQ(titel(screen), erwartet);
    }
    h.press(Qt::Key_Up, true);
    EXPECT_EQ(titel(screen), u"3 / 3  •  Phoenix"_s) << "a held key does not zap on";
    // The press is expected to be reported as not handled, so that the key can be dealt with
    // outside this screen.
    EXPECT_FALSE(h.press(Qt::Key_Back)) << "Go back passes on";

    h.press(Qt::Key_Right);
    auto *guide = qobject_cast<EpgGuideScreen *>(Navigator::instance().top());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->streamId(), 3);
    EXPECT_EQ(guide->channels().size(), 3);
    Navigator::instance().pop();
    h.waitForFrames();

    // The focus is put on the video by hand before the next key, since the result of Space depends
    // on starting from there and not from the bars.
    screen->videoNode()->setFocus();
    h.press(Qt::Key_Space);
    EXPECT_EQ(h.focusLabel(), u"live-pause"_s) << "the bars show and the pause button takes the focus";
    h.press(Qt::Key_Down);
    EXPECT_EQ(titel(screen), u"3 / 3  •  Phoenix"_s) << "keys on the bars do not zap";
    // The two presses of Escape mean different things. The first, with the focus on the bars, only
    // brings it back to the video and the player stays on top; the second, on the video, leaves
    // the page.
    h.press(Qt::Key_Escape);
    EXPECT_EQ(h.focusLabel(), u"live-video"_s);
    EXPECT_EQ(Navigator::instance().top(), screen);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().depth(), 1) << "the second Escape leaves";
}

TEST(LivePlayerScreen, HiddenBarsGiveTheFocusBackAndLetClicksThroughToTheTouchArea)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    auto *screen =
        new LivePlayerScreen(playerDreiKanaele(), 0, playerDreiKanaele(), h.window(), umgebung(h, adressen, player));
    h.show(screen);
    h.waitForFrames();
    const QRect flaeche = screen->videoNode()->rect();
    // While the bars show, the touch area leaves out a strip at the top and one at the bottom, so
    // that clicks there reach the bars' controls. Once they are hidden it covers the full picture.
    EXPECT_EQ(screen->touchArea()->geometry(),
              flaeche.adjusted(0, LivePlayerScreen::kObenFrei, 0, -LivePlayerScreen::kUntenFrei));
    h.press(Qt::Key_Enter);
    ASSERT_EQ(h.focusLabel(), u"live-pause"_s);

    h.advanceMs(LivePlayerScreenState::kOverlayMs);
    EXPECT_EQ(h.focusLabel(), u"live-video"_s);
    // The button is disabled along with the hidden bar, so neither the keyboard nor a click can
    // work a control that the user does not see.
    EXPECT_FALSE(screen->pauseNode()->isEnabled());
    EXPECT_EQ(screen->touchArea()->geometry(), flaeche) << "the touch area takes the whole picture";
    // One fixed point in the window, the middle of the pause button, is used before and after the
    // bars change. What lies under it shows who would get a click: the touch area while they are
    // hidden, the button when they show.
    const QPoint aufPause = screen->pauseNode()->mapTo(h.window(), screen->pauseNode()->rect().center());
    EXPECT_EQ(h.window()->childAt(aufPause), screen->touchArea());
    klick(h.window(), aufPause);
    EXPECT_TRUE(screen->state().overlayVisible()) << "a tap shows the bars";
    EXPECT_EQ(h.window()->childAt(aufPause), screen->pauseNode());
    // A tap shows the bars but leaves the focus on the video, unlike the Enter key above, which
    // moves it to the pause button.
    EXPECT_EQ(h.focusLabel(), u"live-video"_s);

    h.advanceMs(LivePlayerScreenState::kOverlayMs);
    const QPoint mitte = screen->rect().center();
    // A movement without any pressed button, sent to the widget under the middle of the picture.
    // The bars were hidden by the clock just before, so the movement alone must bring them back.
    QMouseEvent bewegt(QEvent::MouseMove, QPointF(mitte), QPointF(screen->mapToGlobal(mitte)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h.window()->childAt(mitte), &bewegt);
    EXPECT_TRUE(screen->state().overlayVisible()) << "mouse movement over the picture shows the bars";
    delete screen;
}

TEST(LivePlayerScreen, MouseButtonsLeaveWheelAndSwipesZap)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    // Each row gives a button, a point, whether the bars are showing and whether the click leaves
    // the player. The last three rows mark out the corner: (60, 60) leaves with the bars visible
    // and not without them, and (100, 40) lies outside it.
    const struct
    {
        const char *fall;
        Qt::MouseButton knopf;
        QPoint ort;
        bool leistenZeigen;
        bool verlaesst;
    } faelle[] = {
        {"secondary button", Qt::RightButton, {640, 360}, false, true},
        {"back button", Qt::BackButton, {640, 360}, true, true},
        {"primary in the corner with the bars", Qt::LeftButton, {60, 60}, true, true},
        {"primary in the corner without the bars", Qt::LeftButton, {60, 60}, false, false},
        {"primary just outside the corner", Qt::LeftButton, {100, 40}, true, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Each row gets a route stack of its own, because leaving takes the player off it. The
        // next row then begins again with the player over the list, at depth 2.
        Routen routen(h);
        LivePlayerScreen *screen = routen.zeigePlayer(h);
        if (!f.leistenZeigen)
            h.advanceMs(LivePlayerScreenState::kOverlayMs);
        klick(h.window(), f.ort, f.knopf);
        EXPECT_EQ(Navigator::instance().depth(), f.verlaesst ? 1 : 2);
        EXPECT_EQ(screen->state().index(), 0);
    }

    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    auto *screen =
        new LivePlayerScreen(playerDreiKanaele(), 0, playerDreiKanaele(), h.window(), umgebung(h, adressen, player));
    h.show(screen);
    h.waitForFrames();
    const QPoint mitte = screen->rect().center();
    QWheelEvent rad(QPointF(mitte), QPointF(screen->mapToGlobal(mitte)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&rad); // as from the window system: it travels up to the page
    qApp->notify(h.window()->childAt(mitte), &rad);
    EXPECT_EQ(screen->state().index(), 1) << "scrolling down zaps to the next channel";

    const QPointingDevice finger(u"finger"_s, 99, QInputDevice::DeviceType::TouchScreen,
                                 QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 1);
    // Sends a press in the middle and a release `dx` pixels away, with no movement between them.
    // The speed follows from the distance and the timestamps: -40 px in 500 ms is 80 px/s, -250 px
    // in 500 ms is 500 px/s.
    const auto wisch = [&](int dx, int ms) {
        QWidget *ziel = screen->touchArea();
        const QPointF von = ziel->rect().center();
        QMouseEvent druck(QEvent::MouseButtonPress, von, von, ziel->mapToGlobal(von), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier, Qt::MouseEventSynthesizedBySystem, &finger);
        // The timestamps are set by hand, so the measured speed does not depend on how fast the
        // test runs. With press and release sent back to back, real times would be almost equal.
        druck.setTimestamp(1'000);
        QApplication::sendEvent(ziel, &druck);
        const QPointF bis = von + QPointF(dx, 0);
        QMouseEvent los(QEvent::MouseButtonRelease, bis, bis, ziel->mapToGlobal(bis), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier, Qt::MouseEventSynthesizedBySystem, &finger);
        los.setTimestamp(1'000 + ms);
        QApplication::sendEvent(ziel, &los);
    };
    wisch(-40, 500);
    EXPECT_EQ(screen->state().index(), 1) << "80 px/s does not zap";
    wisch(-250, 500);
    EXPECT_EQ(screen->state().index(), 2) << "a leftward swipe of 500 px/s zaps on";
    wisch(250, 500);
    EXPECT_EQ(screen->state().index(), 1);
    delete screen;
}

// On a television: the ring while a channel opens, and while a dropped stream is tried again the line that says so.
TEST(LivePlayerScreen, TheRingShowsWhileAChannelOpensAndADroppedStreamSaysItIsTriedAgain)
{
    // The harness takes the television's size and the app's theme is applied before the screen is
    // built, since pictures of it are saved at two points.
    test::ScreenHarness h(test::ScreenHarness::kTv);
    h.useAppTheme();
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    LivePlayerUmgebung u = umgebung(h, adressen, player);
    // The programme is laid around the harness's present time: the first entry began 10 minutes
    // ago and ends in 30, and the second follows without a gap. One is therefore running whatever
    // time the fake clock starts at.
    const QDateTime jetzt = h.scheduler().clock.now();
    const QList<EpgEntry> programm = {
        EpgEntry{u"Die Geschichte der Eisenbahn in Europa"_s, jetzt.addSecs(-600).toMSecsSinceEpoch(),
                 jetzt.addSecs(1800).toMSecsSinceEpoch()},
        EpgEntry{u"Arte Journal"_s, jetzt.addSecs(1800).toMSecsSinceEpoch(), jetzt.addSecs(3600).toMSecsSinceEpoch()}};
    u.kurzEpg = [programm](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return programm; };
    auto *screen = new LivePlayerScreen(playerDreiKanaele(), 0, playerDreiKanaele(), h.window(), u);
    h.show(screen);
    h.waitForFrames();
    QWidget *ring = screen->findChild<QWidget *>(u"live-ring"_s);
    auto *zeile = screen->findChild<QLabel *>(u"live-fehler"_s);
    ASSERT_TRUE(ring && zeile);
    EXPECT_TRUE(ring->isVisible()) << "the channel opens";
    EXPECT_FALSE(zeile->isVisible());
    h.savePicture(u"live_player_opening_tv"_s);
    // The delivery report comes first and the frames after it. The ring is expected to go only
    // when frames have followed one another.
    player->sendLiefert();
    bilder(h, *player, 0, 4);
    EXPECT_FALSE(ring->isVisible());

    h.advanceMs(LivePlayerScreenState::kOverlayMs);
    // The end of the stream, which for a recording would be normal, is treated on a live channel
    // as a lost connection: the ring and the line come back without an error being sent.
    player->sendCompleted();
    EXPECT_TRUE(ring->isVisible());
    ASSERT_TRUE(zeile->isVisible());
    EXPECT_EQ(zeile->text(), u"Connection lost — trying again …"_s);
    // An error during the retry must not replace the line, neither when it arrives nor after the
    // first retry period has run out. The engine's own words would tell the viewer nothing.
    player->sendError(u"tcp: Connection refused"_s);
    h.advanceMs(LivePlayerScreenState::kErsteFristMs);
    EXPECT_EQ(zeile->text(), u"Connection lost — trying again …"_s) << "not the engine's line";
    h.savePicture(u"live_player_reconnect_tv"_s);
    // The two signs go at different moments: the line as soon as the stream delivers again, the
    // ring only after the four frames sent below.
    player->sendLiefert();
    EXPECT_FALSE(zeile->isVisible());
    bilder(h, *player, 10'000, 4);
    EXPECT_FALSE(ring->isVisible());
    delete screen;
}

// The real controller over a scripted engine: the ring shows while the picture stands, from the opening over its first
// frame until frames follow, and in a stall, whether the engine waits for its buffer or not; it goes once frames
// follow one another, although the engine may still wait for its buffer to fill.
TEST(LivePlayerScreen, TheRingStaysOverAStandingPictureAndGoesOnceFramesFollow)
{
    for (const bool tv : {false, true}) {
        SCOPED_TRACE(tv ? "television" : "pointer");
        const auto h = test::appHarness(tv);
        setLocalizationScope(h->window(), u"en"_s);
        // testUmgebung does not load the variant stores, unlike umgebung, so they are loaded here.
        // Otherwise the first opening would wait for their files and the engine would not be there
        // when it is checked.
        QCoro::waitFor(VariantMemory::instance().init());
        QCoro::waitFor(VariantAuswahl::instance().init());
        AdressWahl adressen;
        test::FakePlayerServices fakes;
        LivePlayerUmgebung u = testUmgebung(*h, adressen);
        // The real controller is put over a scripted engine, so the test sends the engine's own
        // property changes and covers their whole way through the controller and the state to the
        // ring.
        u.controller = [&fakes] {
            MediaKitPlayerOptionen optionen;
            optionen.live = true;
            optionen.services = fakes.services();
            return std::make_unique<MediaKitPlayerController>(optionen);
        };
        auto *screen = new LivePlayerScreen(playerDreiKanaele(), 0, playerDreiKanaele(), h->window(), u);
        h->show(screen);
        h->waitForFrames();
        QWidget *ring = screen->findChild<QWidget *>(u"live-ring"_s);
        // The scripted engine is reached through the services that made it, and the pointer is
        // checked before a reference is bound to it. That reference is good only while this
        // round's screen lives.
        ASSERT_TRUE(ring && fakes.engines->engine);
        test::FakePlayerEngine &engine = *fakes.engines->engine;
        const auto melden = [&](const QString &name, const QVariant &wert) {
            engine.change(name, wert);
            h->waitForFrames();
        };
        // `n` frames from `ab` seconds on, 40 ms apart.
        const auto fliessen = [&](double ab, int n) {
            for (int i = 0; i < n; ++i) {
                h->advanceMs(40);
                melden(u"time-pos"_s, ab + 0.04 * i);
            }
        };
        EXPECT_TRUE(ring->isVisible()) << "the channel opens";
        // A width alone and the first positions do not end the opening. After 0.0, 0.04 and 0.08 s
        // the picture stands for two seconds, and the ring must still be there.
        melden(u"video-params/w"_s, qint64(320));
        melden(u"time-pos"_s, 0.0);
        fliessen(0.04, 2);
        h->advanceMs(2'000);
        EXPECT_TRUE(ring->isVisible()) << "the first frames stand";
        h->savePicture(tv ? u"live_player_first_frame_stands_tv"_s : u"live_player_first_frame_stands"_s);
        fliessen(0.12, 4);
        EXPECT_FALSE(ring->isVisible()) << "frames follow one another";

        // Fifty frames from 0.28 s on reach 2.24 s, which makes a steadily moving picture. Then
        // the clock moves by the standstill limit without a frame, and the ring has to appear on
        // that ground alone.
        fliessen(0.28, 50);
        h->advanceMs(PictureMotion::kStandMs);
        EXPECT_TRUE(ring->isVisible()) << "no frame comes, though the engine does not say it waits";
        fliessen(2.28, 4);
        EXPECT_FALSE(ring->isVisible());

        // The position is reported before the engine says that it waits. It is then the last known
        // frame, and 4.04 s counts as a single new one after it, which is not enough to take the
        // ring away.
        melden(u"time-pos"_s, 4.0);
        melden(u"paused-for-cache"_s, true);
        EXPECT_TRUE(ring->isVisible()) << "the engine waits";
        h->savePicture(tv ? u"live_player_stall_tv"_s : u"live_player_stall"_s);
        melden(u"time-pos"_s, 4.04);
        EXPECT_TRUE(ring->isVisible()) << "one frame";
        fliessen(4.08, 3);
        EXPECT_FALSE(ring->isVisible()) << "frames flow while the engine still waits for its buffer";
        h->savePicture(tv ? u"live_player_frames_flow_tv"_s : u"live_player_frames_flow"_s);
        melden(u"paused-for-cache"_s, false);
        EXPECT_FALSE(ring->isVisible());

        // A jump while the engine waits (a new start of the stream's time) is one frame; the frames after it flow.
        melden(u"paused-for-cache"_s, true);
        // A leap from about 4.16 s to 30 s is a new position, yet it proves no movement. Three
        // further frames 40 ms apart are needed before the ring goes.
        melden(u"time-pos"_s, 30.0);
        EXPECT_TRUE(ring->isVisible()) << "a jump is no moving picture";
        fliessen(30.04, 3);
        EXPECT_FALSE(ring->isVisible());
        delete screen;
    }
}

// The programme guide over the player stops its stream; Back plays on, and "Watch channel" there returns to this
// player and tunes it: never a second player, never two streams.
TEST(LivePlayerScreen, TheGuideOverThePlayerStopsItAndWatchingAChannelThereTunesThisPlayer)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    Routen routen(h);
    LivePlayerScreen *screen = routen.zeigePlayer(h);
    ASSERT_TRUE(screen);
    test::FakePlayerController *player = routen.fake;
    const QList<LiveChannel> kanaele = playerDreiKanaele();
    player->sendLiefert();

    h.press(Qt::Key_Right);
    h.waitForFrames();
    ASSERT_TRUE(qobject_cast<EpgGuideScreen *>(Navigator::instance().top()));
    EXPECT_EQ(player->calls->last(), u"stop"_s) << "covered, it holds no stream";
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(Navigator::instance().top(), screen);
    // The list must hold the same address exactly twice: the first opening and the one after
    // returning from the guide. A reopening behind the guide would add a third.
    EXPECT_EQ(player->opened(), QStringList(2, kanaele[0].url())) << "back, the channel plays again";

    h.press(Qt::Key_Right);
    h.waitForFrames();
    auto *guide = qobject_cast<EpgGuideScreen *>(Navigator::instance().top());
    ASSERT_TRUE(guide);
    const QDateTime jetzt = QDateTime::currentDateTime();
    // The call is started without waiting for its end, because the test has to go on and press the
    // button in the dialog it opens. Row 2 counts from zero and is Phoenix, with stream id 3.
    startDetached(guide->openProgramme(
        2, EpgEntry{u"Presseclub"_s, jetzt.toMSecsSinceEpoch(), jetzt.addSecs(3600).toMSecsSinceEpoch()}));
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), u"epg-watch"_s);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Navigator::instance().top(), screen);
    EXPECT_EQ(Navigator::instance().depth(), 2) << "no second player";
    EXPECT_EQ(screen->state().channel().streamId(), 3);
    EXPECT_EQ(player->opened().last(), kanaele[2].url());
    // One init for the whole test shows that the player made at the start is still in use,
    // although its stream was stopped twice and opened again.
    EXPECT_EQ(player->calls->filter(u"init"_s).size(), 1);
}

// Over the player of channel 169 of 2,500 the guide shows that channel's row first, the cursor on what runs
// there now: although a quality variant plays that the list does not hold, and although the guides of the rows
// below it answer first.
class GuideOverThePlayer : public ::testing::TestWithParam<bool>
{};

TEST_P(GuideOverThePlayer, OpensOnThePlayingChannelWithTheCursorOnItsRunningProgramme)
{
    const bool tv = GetParam();
    auto h = test::appHarness(tv);
    const QDateTime jetzt(QDate(2026, 3, 10), QTime(14, 37));
    test::FakeClock &uhr = h->scheduler().clock;
    // The fake clock counts in microseconds, hence the factor of 1,000 on the milliseconds. It is
    // set before the store, the guide and the player are built, so all of them start at 14:37.
    uhr.setMicros(jetzt.toMSecsSinceEpoch() * 1000);

    // Hour-long programmes from 12:00, shifted by ten minutes from channel to channel.
    using Guide = ProviderResult<QList<EpgEntry>>;
    // The shift is the id modulo 6 times ten minutes. For 169 that is 1, so its programmes begin
    // at 12:10 and then hourly; number 2 runs from 14:10 to 15:10 and contains 14:37.
    const auto programm = [&](qint64 id) {
        QList<EpgEntry> liste;
        const QDateTime beginn = QDateTime(jetzt.date(), QTime(12, 0)).addSecs(id % 6 * 600);
        for (int i = 0; i < 8; ++i)
            liste << EpgEntry{u"Sendung %1.%2"_s.arg(id).arg(i), beginn.addSecs(i * 3600).toMSecsSinceEpoch(),
                              beginn.addSecs((i + 1) * 3600).toMSecsSinceEpoch()};
        return liste;
    };
    Observable<int> revision{0};
    EpgVorrat vorrat(&uhr, &h->scheduler());
    test::GatedCalls<qint64, Guide> spaet;
    // The guide of channel 169 is held back until the test answers it, while the other channels
    // get theirs at once. This brings about the order that matters: the rows below are filled
    // before the playing channel's own.
    EpgRepository epg(vorrat, revision, &uhr, [&](qint64 id) -> QCoro::Task<Guide> {
        if (id == 169)
            return spaet.fn()(id);
        // The list is passed to the inner coroutine as an argument, which is copied into the
        // coroutine's frame. The coroutine captures nothing and so does not depend on a function
        // object that may be gone when it is resumed.
        return [](QList<EpgEntry> liste) -> QCoro::Task<Guide> { co_return Guide{liste}; }(programm(id));
    });
    // If the test returns early, a call still open is answered with an empty result, so that no
    // coroutine is left waiting. Declared after the repository and the gate, the guard runs before
    // either is destroyed.
    const auto offenBeantworten = qScopeGuard([&] { spaet.answerOpen(Guide{}); });

    QList<LiveChannel> kanaele;
    for (int id = 1; id <= 2500; ++id)
        kanaele << LiveChannel({.streamId = id,
                                .name = u"Kanal %1 HD"_s.arg(id),
                                .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
    // This variant is added to the complete list only, not to the 2,500 channels being zapped
    // through. The guide therefore cannot find the playing stream's id among its rows and has to
    // place it by its channel.
    const LiveChannel fhd(
        {.streamId = 100169, .name = u"Kanal 169 FHD"_s, .url = u"http://127.0.0.1:8001/live/u/p/100169.ts"_s});
    QList<LiveChannel> alle = kanaele;
    alle << fhd;

    Routen routen(*h);
    LivePlayerUmgebung u = umgebung(*h, routen.adressen, routen.fake);
    u.startVariante = fhd;
    u.guideEpg = &epg;
    // Index 168 counts from zero and is channel 169. The starting variant set above makes the
    // player open the FHD stream with id 100169 in its place.
    Navigator::instance().push([&](QWidget *parent) { return new LivePlayerScreen(kanaele, 168, alle, parent, u); });
    h->show(routen.stapel);
    h->waitForFrames();
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->state().channel().streamId(), 100169) << "the variant plays";

    h->press(Qt::Key_Right);
    h->waitForFrames();
    auto *guide = qobject_cast<EpgGuideScreen *>(Navigator::instance().top());
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();
    ASSERT_EQ(guide->channels().first().name(), u"Kanal 169 HD"_s) << "the playing channel comes first";
    // Putting the playing channel first must neither drop nor repeat a row, so the count remains
    // that of the zap list.
    EXPECT_EQ(guide->channels().size(), 2500);
    EXPECT_EQ(h->focusLabel(), u"epg-grid"_s);
    ASSERT_TRUE(grid->blocks(1).has_value()) << "the row below has its guide";
    ASSERT_TRUE(grid->cursor());
    EXPECT_EQ(grid->cursor()->row, 1) << "the cursor waits on the nearest programme that has arrived";

    // Answers the first held call, the one for channel 169. The cursor stood on row 1 until now
    // and has to move up to row 0 when this guide arrives.
    spaet.answer(0, Guide{programm(169)});
    // The answer travels through the store's queue of requests, a turn of the event loop per step.
    for (int i = 0; i < 10 && !grid->blocks(0); ++i)
        h->waitForFrames();
    ASSERT_TRUE(grid->cursor());
    EXPECT_EQ(grid->cursor()->row, 0);
    // The cursor gives a row and an index into that row's blocks, so the programme under it is
    // looked up there. Comparing its title checks the time as well as the row.
    const EpgEntry laeuft = grid->blocks(0)->at(grid->cursor()->index).entry;
    EXPECT_EQ(laeuft.title, u"Sendung 169.2"_s) << "14:10 to 15:10, the programme running now";
    EXPECT_FALSE(h->savePicture(tv ? u"epg_guide_from_player_tv"_s : u"epg_guide_from_player"_s).isNull());
    // Opening the programme with the OK key is checked on the television alone. The Escape inside
    // this branch closes the dialog, and the one after it closes the guide in both cases.
    if (tv) {
        h->press(Qt::Key_Return);
        auto *blatt = h->window()->findChild<QDialog *>(u"epg-programme"_s);
        ASSERT_NE(blatt, nullptr);
        EXPECT_TRUE(blatt->isVisible()) << "OK opens the running programme of the playing channel";
        h->press(Qt::Key_Escape);
    }
    h->press(Qt::Key_Escape);
    h->waitForFrames();
    EXPECT_EQ(Navigator::instance().top(), player) << "Back returns to the player";
}

INSTANTIATE_TEST_SUITE_P(TvAndPointer, GuideOverThePlayer, ::testing::Bool(), test::tvOrPointer);

// The player of one channel at 20:45 while "Tatort" runs from 20:15 to 21:45, with notices on the window.
struct Abend
{
    // An empty programme list means the default with "Tatort". A test that wants no running
    // programme therefore passes a list that is not empty, holding either a later programme or a
    // blank entry.
    explicit Abend(test::ScreenHarness &h, bool archiv = true, QList<EpgEntry> programm = {})
    {
        const QDateTime t0(QDate(2026, 3, 1), QTime(20, 15));
        // The start at 20:15 plus 30 minutes gives 20:45, set before the screen is built so that
        // it finds the programme running from the beginning.
        h.scheduler().clock.setMicros(t0.addSecs(30 * 60).toMSecsSinceEpoch() * 1000);
        if (programm.isEmpty())
            programm = {EpgEntry{u"Tatort"_s, t0.toMSecsSinceEpoch(), t0.addSecs(90 * 60).toMSecsSinceEpoch()}};
        LivePlayerUmgebung u = umgebung(h, adressen, player);
        u.kurzEpg = [programm](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return programm; };
        // Builds the archive address from length, start and channel id in that order. A test can
        // thus read from the opened address which values the screen asked for.
        u.archivAdresse = [](qint64 id, const QDateTime &start, int minuten) {
            return u"http://127.0.0.1:8001/timeshift/u/p/%1/%2/%3.ts"_s.arg(minuten)
                .arg(start.toString(u"yyyy-MM-dd:HH-mm"_s))
                .arg(id);
        };
        const LiveChannel arte(
            {.streamId = 7, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/7.ts"_s, .archive = archiv});
        screen = new LivePlayerScreen({arte}, 0, {arte}, h.window(), u);
        h.show(screen);
        h.waitForFrames();
        Messenger::instance().attach(h.window(), &h.scheduler());
        ScheduledRecordingService::install(&aufnahmen);
    }
    ~Abend()
    {
        // The screen goes first, as it uses the addresses and the recordings held here. `screen`
        // may be null when a test has already removed it, and deleting null does nothing. The two
        // process-wide services then let go before the members end.
        delete screen;
        Messenger::instance().attach(nullptr);
        ScheduledRecordingService::install(nullptr);
    }

    AdressWahl adressen;
    test::FakePlayerController *player = nullptr;
    test::FakeScheduledRecordings aufnahmen;
    LivePlayerScreen *screen = nullptr;
};

// A notice on the player (a machine without sound says so as the channel starts) stands above the bottom bar, never
// over its controls, and a click on a control under its place acts. "live_player_notice.png" and
// "live_player_notice_tv.png".
TEST(LivePlayerScreen, ANoticeStandsAboveTheBottomBar)
{
    for (const bool tv : {false, true}) {
        SCOPED_TRACE(tv ? "television" : "pointer");
        const auto h = test::appHarness(tv);
        Abend a(*h);
        Messenger::instance().zeigen(AppTexte::texte().playerNoSound());
        auto *notiz = h->window()->findChild<QLabel *>(u"Messenger"_s);
        ASSERT_TRUE(notiz && notiz->isVisible());
        const QRect leiste(a.screen->bottomBar()->mapTo(h->window(), QPoint()), a.screen->bottomBar()->size());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a bar
        // beginning at 600 and a gap of 24, say, the notice ends at 575 and rows 576 to 599 stay
        // free.
        EXPECT_EQ(QRect(notiz->mapTo(h->window(), QPoint()), notiz->size()).bottom(),
                  leiste.top() - 1 - Messenger::kAbstand);
        h->savePicture(tv ? u"live_player_notice_tv"_s : u"live_player_notice"_s);
        if (!tv) {
            auto *pause = a.screen->bottomBar()->findChild<QToolButton *>(u"live-pause"_s);
            QSignalSpy gedrueckt(pause, &QToolButton::clicked);
            h->click(pause);
            EXPECT_EQ(gedrueckt.count(), 1) << "the click on pause reaches it";
        }
    }
}

TEST(LivePlayerScreen, RestartPlaysTheRunningProgrammeFromItsStartOrSaysWhyNotForTwoSeconds)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    const L t = AppTexte::texte();
    {
        Abend a(h, false);
        EXPECT_FALSE(a.screen->restartButton()->isVisibleTo(a.screen)) << "no archive, no button";
        // The button is hidden without an archive, but click() still triggers it, so the answer
        // given for that case can be checked as well.
        a.screen->restartButton()->click();
        EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveNoArchive());
        // Stops one millisecond before the limit, where the text must still show, and then takes
        // the last step, after which it must be gone. Together they pin the duration exactly.
        h.advanceMs(LivePlayerScreen::kSnackMs - 1);
        EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveNoArchive());
        h.advanceMs(1);
        EXPECT_EQ(Messenger::instance().sichtbarerText(), QString());
    }
    {
        const QDateTime spaeter(QDate(2026, 3, 1), QTime(22, 0));
        // The one known programme starts at 22:00 while the clock says 20:45, so there is an
        // archive but nothing running to restart. The player must keep its single live opening.
        Abend a(h, true, {EpgEntry{u"Spät"_s, spaeter.toMSecsSinceEpoch(), spaeter.addSecs(1800).toMSecsSinceEpoch()}});
        a.screen->restartButton()->click();
        EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveNoEpgForRestart());
        EXPECT_EQ(a.player->opened().size(), 1);
    }
    Abend a(h);
    ASSERT_TRUE(a.screen->restartButton()->isVisibleTo(a.screen));
    a.screen->restartButton()->click();
    h.waitForFrames();
    // The length in the address is 95, five minutes more than the 90 from 20:15 to 21:45. The
    // start is the programme's own, not the 20:45 at which the button was pressed.
    EXPECT_EQ(a.player->opened().last(), u"http://127.0.0.1:8001/timeshift/u/p/95/2026-03-01:20-15/7.ts"_s);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveRestartFrom(u"Tatort"_s));
    auto *live = a.screen->bottomBar()->findChild<QToolButton *>(u"live-jetzt"_s);
    ASSERT_TRUE(live->isVisibleTo(a.screen)) << "back to live shows while the archive plays";
    live->click();
    h.waitForFrames();
    EXPECT_EQ(a.player->opened().last(), u"http://127.0.0.1:8001/live/u/p/7.ts"_s);
    EXPECT_FALSE(live->isVisibleTo(a.screen));

    EXPECT_EQ(a.screen->pauseNode()->toolTip(), t.livePause());
    a.screen->pauseNode()->click();
    h.waitForFrames();
    EXPECT_EQ(a.player->calls->last(), u"pause"_s);
    EXPECT_EQ(a.screen->pauseNode()->toolTip(), t.liveContinue());
}

// Presses a button of the bars, which the user shows first.
void drueckeInDenLeisten(LivePlayerScreen *screen, QAbstractButton *knopf)
{
    // Hidden bars disable their buttons, and click() on a disabled button does nothing. The bars
    // are therefore shown first, which matters after a test has advanced the clock past their
    // display time.
    screen->state().showOverlay();
    knopf->click();
}

// Returns the visible dialog of type T, or null when there is none, after letting pending events
// run so that a dialog just requested can appear. A null result is how the tests see that a dialog
// has closed.
template <class T> T *offen(test::ScreenHarness &h)
{
    h.waitForFrames();
    // A dialog closed by a press from here waits for its deletion: the one on screen is the shown one.
    for (QDialog *d : h.window()->findChildren<QDialog *>())
        if (auto *dialog = dynamic_cast<T *>(d); dialog && d->isVisible())
            return dialog;
    return nullptr;
}

TEST(LivePlayerScreen, TheRecordingSheetStartsARecordingWhoseBadgeFollowsItsProgress)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    const L t = AppTexte::texte();
    Abend a(h);
    const QDateTime jetzt = h.scheduler().clock.now();

    a.screen->recordButton()->click();
    auto *blatt = offen<AufnahmeBlatt>(h);
    ASSERT_NE(blatt, nullptr);
    EXPECT_EQ(blatt->findChild<QLabel *>(u"aufnahme-kopf"_s)->text(), u"Record: Arte"_s);
    EXPECT_EQ(blatt->findChild<QPushButton *>(u"aufnahme-sendung"_s)->text(), u"Now playing: Tatort\nuntil 21:45"_s);
    EXPECT_EQ(blatt->findChild<QPushButton *>(u"aufnahme-90"_s)->text(), t.liveRecordMinutes(90));
    h.press(Qt::Key_Escape);
    EXPECT_EQ(offen<AufnahmeBlatt>(h), nullptr);
    EXPECT_TRUE(a.aufnahmen.auftraege.isEmpty()) << "dismissing the sheet changes nothing";

    a.screen->recordButton()->click();
    offen<AufnahmeBlatt>(h)->findChild<QPushButton *>(u"aufnahme-sendung"_s)->click();
    h.waitForFrames();
    ASSERT_EQ(a.aufnahmen.auftraege.size(), 1);
    const auto &auftrag = a.aufnahmen.auftraege.first();
    EXPECT_EQ(auftrag.channelName, u"Arte"_s);
    EXPECT_EQ(auftrag.streamId, 7);
    EXPECT_EQ(auftrag.streamUrl, u"http://127.0.0.1:8001/live/u/p/7.ts"_s);
    EXPECT_EQ(auftrag.title, u"Tatort"_s);
    // The recording starts at the present moment, 20:45, not at the programme's start at 20:15,
    // and lasts until the programme ends at 21:45.
    EXPECT_EQ(auftrag.start, jetzt);
    EXPECT_EQ(auftrag.end, QDateTime(QDate(2026, 3, 1), QTime(21, 45)));
    EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveRecordingRunsUntil(u"21:45"_s));
    EXPECT_EQ(a.screen->recordButton()->toolTip(), t.liveStopRecording());

    QWidget *zeichen = a.screen->recordingBadge();
    const auto *text = zeichen->findChild<QLabel *>(u"live-rec-text"_s);
    ASSERT_TRUE(zeichen->isVisible());
    EXPECT_EQ(text->text(), u"REC 0 MB"_s);
    EXPECT_EQ(zeichen->geometry().top(), 64);
    // QRect::right() is the last column inside the rectangle, so one more is taken off. The result
    // is the free space between the badge and the picture's right edge.
    EXPECT_EQ(a.screen->videoNode()->width() - zeichen->geometry().right() - 1, 16);
    // Progress changes the badge's text only: the button is not styled anew on every report.
    struct Umgestaltet final : QObject
    {
        int mal = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Counts style changes and returns false, so the event still reaches the button and
            // the watching does not alter what is watched.
            mal += e->type() == QEvent::StyleChange;
            return false;
        }
    } umgestaltet;
    a.screen->recordButton()->installEventFilter(&umgestaltet);
    a.aufnahmen.tasks.front()->melde(1'048'576);
    // 5 MB of 1,048,576 bytes plus 600,000 bytes is about 5.57 MB, and the badge shows 6: the size
    // is rounded to the nearest whole number, not cut off.
    a.aufnahmen.tasks.front()->melde(5 * 1'048'576 + 600'000);
    EXPECT_EQ(text->text(), u"REC 6 MB"_s);
    EXPECT_EQ(umgestaltet.mal, 0);
    a.aufnahmen.tasks.front()->melde(7 * 1'048'576, RecordingState::done);
    EXPECT_FALSE(zeichen->isVisible()) << "a recording that ended by itself leaves no badge";
    EXPECT_EQ(umgestaltet.mal, 1) << "the button's colour goes back once";
    a.screen->recordButton()->removeEventFilter(&umgestaltet);
    EXPECT_EQ(a.screen->recordButton()->toolTip(), t.liveRecordEllipsis());

    // Nothing records: the failure is told with a reason, and no badge shows.
    a.aufnahmen.starten = false;
    a.screen->recordButton()->click();
    offen<AufnahmeBlatt>(h)->findChild<QPushButton *>(u"aufnahme-30"_s)->click();
    h.waitForFrames();
    // The order was received although starting it fails, so the count rises to 2. This separates a
    // recording that could not start from one that was never requested.
    ASSERT_EQ(a.aufnahmen.auftraege.size(), 2);
    EXPECT_EQ(a.aufnahmen.auftraege.last().title, u"Tatort"_s);
    // A fixed length counts from the present moment and not from the programme, so the end is now
    // plus 30 minutes. The title is still taken from the running programme.
    EXPECT_EQ(a.aufnahmen.auftraege.last().end, h.scheduler().clock.now().addSecs(30 * 60));
    EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveRecordingStartFailed(t.liveRecordingNotStartedReason()));
    EXPECT_FALSE(zeichen->isVisible());

    // A program without recordings says so, and claims nothing.
    h.advanceMs(Messenger::kAnzeigeMs);
    // The clock was moved on first so that the previous notice has run out. The text read below
    // can then come only from this attempt.
    a.aufnahmen.verfuegbar = false;
    a.screen->recordButton()->click();
    offen<AufnahmeBlatt>(h)->findChild<QPushButton *>(u"aufnahme-30"_s)->click();
    h.waitForFrames();
    EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveRecordingNotAvailable());
    EXPECT_FALSE(zeichen->isVisible());
}

TEST(LivePlayerScreen, StoppingInTheFirstMinuteAsksWhileLaterStopsKeepTheFileAndTheRecordingOutlivesThePlayer)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    const L t = AppTexte::texte();
    // One blank entry in place of an empty list, because Abend would replace an empty list with
    // its default programme. With the blank entry nothing is running and the recording gets the
    // default title.
    auto a = std::make_unique<Abend>(h, true, QList<EpgEntry>{EpgEntry{}});
    // Starts a 30-minute recording through the sheet, as a user would, and returns the newest
    // task. The fake service owns the tasks through smart pointers, so the raw pointer stays good
    // when more are added.
    const auto starte = [&] {
        drueckeInDenLeisten(a->screen, a->screen->recordButton());
        offen<AufnahmeBlatt>(h)->findChild<QPushButton *>(u"aufnahme-30"_s)->click();
        h.waitForFrames();
        return a->aufnahmen.tasks.back().get();
    };

    test::FakeRecordingTask *erste = starte();
    EXPECT_EQ(a->aufnahmen.auftraege.last().title, t.liveRecordingDefaultTitle()) << "no programme runs";
    // Half a minute is within the first minute of the recording, so pressing the button again must
    // ask before it stops anything.
    h.advanceMs(30'000);
    drueckeInDenLeisten(a->screen, a->screen->recordButton());
    ASSERT_NE(offen<KurzeAufnahmeDialog>(h), nullptr);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(offen<KurzeAufnahmeDialog>(h), nullptr);
    EXPECT_TRUE(erste->aufrufe.isEmpty()) << "dismissing the dialog keeps it recording";
    EXPECT_TRUE(a->screen->recordingBadge()->isVisible());

    for (const auto &[knopf, aufruf] :
         {std::pair{u"dialog-hauptknopf"_s, u"stopAndDelete"_s}, std::pair{u"aufnahme-behalten"_s, u"stop"_s}}) {
        // The first round uses the recording that the dismissed dialog left running. It has ended
        // by the second round, which therefore starts a new one; no time passes after that start,
        // so the question appears again.
        test::FakeRecordingTask *task = a->screen->recording() ? erste : starte();
        drueckeInDenLeisten(a->screen, a->screen->recordButton());
        offen<KurzeAufnahmeDialog>(h)->findChild<QPushButton *>(knopf)->click();
        h.waitForFrames();
        EXPECT_EQ(task->aufrufe, QStringList{aufruf});
        EXPECT_EQ(a->screen->recording(), nullptr);
        EXPECT_FALSE(a->screen->recordingBadge()->isVisible());
    }

    test::FakeRecordingTask *lang = starte();
    // Exactly 60 s already counts as past the first minute: the stop goes through without a
    // question, and the file is kept.
    h.advanceMs(60'000);
    drueckeInDenLeisten(a->screen, a->screen->recordButton());
    h.waitForFrames();
    EXPECT_EQ(offen<KurzeAufnahmeDialog>(h), nullptr);
    EXPECT_EQ(lang->aufrufe, QStringList{u"stop"_s});
    EXPECT_EQ(Messenger::instance().sichtbarerText(), t.liveRecordingSaved(lang->path()));

    test::FakeRecordingTask *bleibt = starte();
    // The player is removed the way the event queue would do it, and the pending deletion is
    // carried out at once so that the checks below run after its destructor.
    a->screen->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Set to null because the destructor of Abend deletes this pointer as well and would otherwise
    // delete the screen a second time.
    a->screen = nullptr;
    EXPECT_TRUE(bleibt->aufrufe.isEmpty());
    EXPECT_TRUE(bleibt->isRunning()) << "closing the player leaves the recording running";
}

} // namespace
