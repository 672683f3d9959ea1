/*
 * Runs the player controller on the real media engine against a small HTTP server on the loopback
 * address, to check what a fake engine cannot show. Most tests generate a short stream with ffmpeg
 * and skip themselves where it is missing. The server offers the stream under a path, the player
 * opens it, and signal spies or the player's state tell whether it delivered, failed or ended. One
 * test leaves the controller out and drives an engine from the factory directly, since it needs
 * the sound output of its own choice.
 */
#include "core/playback/player_registry.h"
#include "core/player/engine_factory.h"
#include "core/player/player_engine.h"
#include "player/media_kit_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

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
    optionen.services.engines = std::make_shared<test::StummeEngines>(true);
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    // The spies must exist before open(), because a signal can be emitted while open() is still
    // being waited for.
    QSignalSpy liefert(&player, &PlayerController::liefert);
    QSignalSpy fehler(&player, &PlayerController::error);
    QSignalSpy positionen(&player, &PlayerController::positionChanged);

    // The Referer value contains a comma and a blank, at which a list of header fields could be
    // split; the check at the end wants it back in one piece.
    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/live/kanal.ts"),
                               {{QStringLiteral("Referer"), QStringLiteral("http://127.0.0.1/portal, eins")}}));
    // QSignalSpy::wait only notices signals emitted after it begins. Without looking at the count
    // first, a signal that came during open() would be missed and the test would wait the full 15
    // s.
    ASSERT_TRUE(liefert.count() == 1 || liefert.wait(15'000)) << "the stream delivered nothing";

    // Sound may come before the picture; the picture follows within the next positions.
    std::optional<VideoInfo> info = QCoro::waitFor(player.videoInfo());
    // Asks again after each reported position, at most 50 times, and gives up early when no
    // position arrives within 5 s.
    for (int i = 0; i < 50 && !info && positionen.wait(5'000); ++i)
        info = QCoro::waitFor(player.videoInfo());
    ASSERT_TRUE(info) << "no picture";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    // A missing format becomes an empty BildFormat, so the comparison fails cleanly instead of
    // reading an empty optional.
    EXPECT_EQ(QCoro::waitFor(player.bildFormat()).value_or(BildFormat{}).mime, QStringLiteral("video/avc"));
    ASSERT_TRUE(player.tracks());
    ASSERT_EQ(player.tracks()->audio.size(), 1);
    EXPECT_EQ(player.tracks()->audio[0].label(), QStringLiteral("AAC Mono"));
    // Still one after all the positions that followed: the signal belongs to the start of a
    // stream, not to each picture.
    EXPECT_EQ(liefert.count(), 1);
    EXPECT_EQ(fehler.count(), 0);

    ASSERT_FALSE(server.requests().isEmpty());
    // The version is joined in from a macro at compile time, so the expected text follows the
    // version being built.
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
    optionen.services.engines = std::make_shared<test::StummeEngines>(true);
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    QSignalSpy fehler(&player, &PlayerController::error);

    // Nothing is registered for this path on the server.
    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/fehlt.ts")));
    // Waits without checking the count first, so the error must also come after open() has
    // returned; one emitted earlier would not be noticed here.
    ASSERT_TRUE(fehler.wait(10'000));
    EXPECT_FALSE(fehler.wait(3'000)) << "the engine's further lines about the same failure show nothing";
    EXPECT_EQ(fehler.count(), 1);
    for (const QList<QVariant> &f : std::as_const(fehler))
        EXPECT_FALSE(f.at(0).toString().trimmed().isEmpty());
    QCoro::waitFor(player.dispose());
}

// A box without a sound device may have the engine play through SDL, which takes SIGTERM and SIGINT for itself
// where nothing else handles them: the program would play on when asked to end.
TEST(MpvEngine, SdlSoundLeavesTheSignalsThatEndTheProgramAlone)
{
    // Longer than the streams of the other tests, so that sound is still playing when the signal
    // handlers are inspected.
    const std::optional<QByteArray> stream = test::makeTestTransportStream(20);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed; the real stream test needs it";
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("ton.ts"));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*stream) == stream->size());
    f.close();
    // SDL's stand-in device, where the machine has none.
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    // Puts both signals back to their default, the state in which SDL would take them over,
    // whatever handlers the process had before. It is also the value compared with at the end.
    const int signale[] = {SIGTERM, SIGINT};
    for (const int s : signale)
        std::signal(s, SIG_DFL);

    EngineFactory engines;
    std::unique_ptr<PlayerEngine> engine = QCoro::waitFor(engines.create());
    ASSERT_TRUE(engine) << engines.unavailableReason().toStdString();
    // Forbidding the fallback to null keeps the engine from quietly running without SDL, which
    // would make the test pass for nothing. Without video no window is needed, and config=no keeps
    // a user's own mpv settings out; that one has to be set before initialize().
    for (const auto &[name, wert] : {std::pair{"ao", "sdl"}, std::pair{"audio-fallback-to-null", "no"},
                                     std::pair{"vo", "null"}, std::pair{"vid", "no"}, std::pair{"config", "no"}})
        ASSERT_TRUE(engine->setOption(QString::fromLatin1(name), QString::fromLatin1(wert))) << name;
    ASSERT_TRUE(engine->initialize());
    ASSERT_TRUE(engine->command({QStringLiteral("loadfile"), datei}));
    // The property names the output only once the sound device is open, so from here on SDL has
    // been started.
    if (!QTest::qWaitFor([&] { return engine->property(QStringLiteral("current-ao")) == QStringLiteral("sdl"); },
                         10'000))
        GTEST_SKIP() << "the engine has no SDL sound output here";

    for (const int s : signale) {
        struct sigaction jetzt = {};
        // A null new action makes sigaction report the present handler without changing it.
        ASSERT_EQ(::sigaction(s, nullptr, &jetzt), 0);
        EXPECT_EQ(jetzt.sa_handler, SIG_DFL) << "signal " << s << " was taken while the sound played";
    }
}

// A film player on the real engine and the real registry.
class EchterFilm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        PlayerRegistry::setBeiFilmStopp([this](const QString &grund) { hook << grund; });
        optionen.services.engines = std::make_shared<test::StummeEngines>(true);
        player = std::make_unique<MediaKitPlayerController>(optionen);
        QCoro::waitFor(player->init());
    }
    void TearDown() override
    {
        QCoro::waitFor(player->dispose());
        // The hook captures the fixture and has to go before the fixture does; the player is
        // disposed first, while the hook's list still exists.
        PlayerRegistry::setBeiFilmStopp({});
    }

    // Waits until the player reports `playing`; false when it does not within 10 s.
    bool wartenBis(bool playing)
    {
        // The state is read before each wait, because the change may have happened before the spy
        // existed. Waiting in steps of 500 ms means that a missed signal costs half a second at
        // most, not the whole 10 s.
        QSignalSpy spy(player.get(), &PlayerController::playingChanged);
        QElapsedTimer uhr;
        uhr.start();
        while (player->spielt() != playing && uhr.elapsed() < 10'000)
            spy.wait(500);
        return player->spielt() == playing;
    }

    test::TempAppRoot root;
    test::HttpTestServer server;
    MediaKitPlayerOptionen optionen;
    std::unique_ptr<MediaKitPlayerController> player;
    QStringList hook;
};

TEST_F(EchterFilm, AClosedPortAStopAndAStreamThatEndsAllEndPlaying)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(2);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed; the real stream test needs it";
    server.on("/film.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});
    const QString film = server.baseUrl() + QStringLiteral("/film.ts");
    QSignalSpy zuEnde(player.get(), &PlayerController::completed);

    QCoro::waitFor(player->open(film));
    ASSERT_TRUE(wartenBis(true));
    EXPECT_TRUE(PlayerRegistry::filmLaeuft());
    // The first film is still playing here, and nothing listens on the new port. The failed open
    // therefore has to end a state that was true, not merely leave it false.
    QCoro::waitFor(player->open(QStringLiteral("http://127.0.0.1:%1/film.ts").arg(test::HttpTestServer::closedPort())));
    EXPECT_TRUE(wartenBis(false)) << "a failed open still counts as playing";
    EXPECT_FALSE(PlayerRegistry::filmLaeuft());
    EXPECT_FALSE(hook.isEmpty()) << "the film-stopped hook did not run";

    QCoro::waitFor(player->open(film));
    ASSERT_TRUE(wartenBis(true));
    QCoro::waitFor(player->stop());
    EXPECT_TRUE(wartenBis(false)) << "a stopped stream still counts as playing";

    QCoro::waitFor(player->open(film));
    ASSERT_TRUE(wartenBis(true));
    // Nobody stops the player this time: the short stream runs out well within the 10 s that
    // wartenBis allows.
    EXPECT_TRUE(wartenBis(false)) << "the stream ended but still counts as playing";
    // The signal carries a bool, and one true among the recorded emissions is enough.
    EXPECT_TRUE(std::any_of(zuEnde.cbegin(), zuEnde.cend(), [](const QList<QVariant> &e) { return e.at(0).toBool(); }));
}

TEST_F(EchterFilm, LocalFilesNamedInProviderPlaylistsAreNotOpened)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(2);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed; the real stream test needs it";
    QTemporaryDir ordner;
    const QString lokal = ordner.filePath(QStringLiteral("lokal.ts"));
    QFile datei(lokal);
    // The local file is a playable stream, so silence later means that it was not opened, not that
    // it was broken.
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly) && datei.write(*stream) == stream->size());
    // Closing writes out what is still buffered, so the file is complete before a playlist points
    // to it.
    datei.close();
    server.on("/hls/liste.m3u8", test::HttpTestServer::Reply{200,
                                                             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                                             "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\nfile://" +
                                                                 lokal.toUtf8() + "\n#EXT-X-ENDLIST\n",
                                                             {{"Content-Type", "application/vnd.apple.mpegurl"}},
                                                             0,
                                                             false});
    server.on("/liste.m3u", test::HttpTestServer::Reply{200,
                                                        "#EXTM3U\n#EXTINF:-1,Lokal\n" + lokal.toUtf8() + "\n",
                                                        {{"Content-Type", "audio/x-mpegurl"}},
                                                        0,
                                                        false});
    for (const char *pfad : {"/hls/liste.m3u8", "/liste.m3u"}) {
        // A new spy for each playlist, so a signal from the first cannot count for the second.
        QSignalSpy liefert(player.get(), &PlayerController::liefert);
        QCoro::waitFor(player->open(server.baseUrl() + QLatin1String(pfad)));
        EXPECT_FALSE(liefert.wait(3'000)) << pfad << ": the local file was played";
        EXPECT_TRUE(wartenBis(false)) << pfad;
    }
}

} // namespace
