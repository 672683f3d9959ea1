#include "core/config/app_settings.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/live_player_screen.h"
#include "player/media_kit_player_controller.h"
#include "support/fake_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

TEST(LivePlayerScreen, ShowsThePictureOnceThePlayerIsReadyAndTheErrorOverIt)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    LivePlayerUmgebung u;
    u.controller = [&player] {
        auto fake = std::make_unique<test::FakePlayerController>();
        fake->halten(u"init"_s);
        player = fake.get();
        return fake;
    };
    u.clock = &h.scheduler().clock;
    u.scheduler = &h.scheduler();
    u.adressWahl = &adressen;
    u.imHintergrund = [] { return false; };
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/7.ts"_s});
    auto *screen = new LivePlayerScreen({arte}, 0, {arte}, h.window(), u);
    h.show(screen);

    EXPECT_EQ(screen->findChild<QWidget *>(u"fake-video"_s), nullptr) << "no view before the player is initialised";
    player->freigeben(u"init"_s);
    h.waitForFrames();
    QWidget *bild = screen->findChild<QWidget *>(u"fake-video"_s);
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->geometry(), screen->rect());
    EXPECT_EQ(player->calls->filter(u"buildVideo"_s), QStringList{u"buildVideo false"_s});

    EXPECT_EQ(screen->videoNode()->objectName(), u"live-video"_s);
    EXPECT_EQ(screen->barsNode()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(screen->pauseNode()->objectName(), u"live-pause"_s);

    player->sendError(u"Verbindung verloren"_s);
    h.waitForFrames();
    bool gezeigt = false;
    for (QLabel *l : screen->findChildren<QLabel *>())
        gezeigt = gezeigt || (l->isVisible() && l->text() == u"Verbindung verloren"_s);
    EXPECT_TRUE(gezeigt);
}

// The real engine on a loopback stream: the first picture arrives and stops the no-picture clock.
TEST(LivePlayerScreen, PlaysALoopbackStreamOnTheRealEngine)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(8);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/u/p/7.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    auto engines = std::make_shared<test::StummeEngines>(true);
    AdressWahl adressen;
    LivePlayerUmgebung u;
    u.controller = [engines] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.services.engines = engines;
        return std::make_unique<MediaKitPlayerController>(optionen);
    };
    u.adressWahl = &adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    {
        LivePlayerScreenState state({arte}, 0, {arte}, u);
        const bool bild =
            QTest::qWaitFor([&] { return !h.logLines().filter(u"ERSTES BILD nach"_s).isEmpty(); }, 20'000);
        EXPECT_TRUE(bild) << h.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(state.pictureSeen()) << "the picture stops the no-picture clock";
        EXPECT_FALSE(state.errorText());
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

} // namespace
