#include "core/player/mpv_engine.h"
#include "core/player/player_umgebung.h"
#include "player/media_kit_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(MpvEngine, PlaysALoopbackStreamAndReportsTheFirstPicture)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(3);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed; the real stream test needs it";
    test::TempAppRoot root;
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/kanal.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.umgebung = std::make_shared<test::StummeUmgebung>(true);
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    QSignalSpy liefert(&player, &PlayerController::liefert);
    QSignalSpy fehler(&player, &PlayerController::error);
    QSignalSpy positionen(&player, &PlayerController::positionChanged);

    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/live/kanal.ts"),
                               {{QStringLiteral("Referer"), QStringLiteral("http://127.0.0.1/portal, eins")}}));
    ASSERT_TRUE(liefert.count() == 1 || liefert.wait(15'000)) << "the stream delivered nothing";

    // Sound may come before the picture; the picture follows within the next positions.
    std::optional<VideoInfo> info = QCoro::waitFor(player.videoInfo());
    for (int i = 0; i < 50 && !info && positionen.wait(5'000); ++i)
        info = QCoro::waitFor(player.videoInfo());
    ASSERT_TRUE(info) << "no picture";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    EXPECT_EQ(QCoro::waitFor(player.bildFormat()).value_or(BildFormat{}).mime, QStringLiteral("video/avc"));
    ASSERT_TRUE(player.tracks());
    ASSERT_EQ(player.tracks()->audio.size(), 1);
    EXPECT_EQ(player.tracks()->audio[0].label(), QStringLiteral("AAC Mono"));
    EXPECT_EQ(liefert.count(), 1);
    EXPECT_EQ(fehler.count(), 0);

    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().headers.value("user-agent"), QByteArray("Tolvek/" TOLVEK_VERSION));
    EXPECT_EQ(server.requests().first().headers.value("referer"), QByteArray("http://127.0.0.1/portal, eins"));
    QCoro::waitFor(player.dispose());
}

TEST(MpvEngine, AMissingStreamEndsInOneErrorAfterTheGrace)
{
    test::TempAppRoot root;
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    MediaKitPlayerOptionen optionen;
    optionen.umgebung = std::make_shared<test::StummeUmgebung>(true);
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    QSignalSpy fehler(&player, &PlayerController::error);

    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/fehlt.ts")));
    ASSERT_TRUE(fehler.wait(10'000));
    EXPECT_TRUE(fehler.at(0).at(0).toString().contains(QStringLiteral("/fehlt.ts")))
        << fehler.at(0).at(0).toString().toStdString();
    QCoro::waitFor(player.dispose());
}

} // namespace
