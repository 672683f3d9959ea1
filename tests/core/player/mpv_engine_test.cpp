#include "core/player/mpv_engine.h"
#include "core/player/player_umgebung.h"
#include "player/media_kit_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Plays silently and decodes the picture, as the video view will once it exists.
class StummesBildEngine : public PlayerEngine
{
public:
    explicit StummesBildEngine(std::unique_ptr<PlayerEngine> engine) : m_engine(std::move(engine))
    {
        m_engine->setOption(QStringLiteral("ao"), QStringLiteral("null"));
    }
    bool setOption(const QString &name, const QString &value) override
    {
        return m_engine->setOption(name, name == QLatin1String("vid") ? QStringLiteral("auto") : value);
    }
    bool initialize() override { return m_engine->initialize(); }
    bool setProperty(const QString &name, const QVariant &value) override { return m_engine->setProperty(name, value); }
    std::optional<QString> property(const QString &name) override { return m_engine->property(name); }
    std::optional<QVariant> command(const QStringList &args) override { return m_engine->command(args); }
    bool observe(const QString &name, Format format) override { return m_engine->observe(name, format); }
    void requestLogMessages(const QString &level) override { m_engine->requestLogMessages(level); }
    void setWakeup(std::function<void()> wakeup) override { m_engine->setWakeup(std::move(wakeup)); }
    std::optional<EngineEvent> nextEvent() override { return m_engine->nextEvent(); }

private:
    std::unique_ptr<PlayerEngine> m_engine;
};

class StummeUmgebung : public PlayerUmgebung
{
public:
    std::unique_ptr<PlayerEngine> engineErzeugen() override
    {
        auto engine = MpvEngine::create();
        return engine ? std::make_unique<StummesBildEngine>(std::move(engine)) : nullptr;
    }
};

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
    optionen.umgebung = std::make_shared<StummeUmgebung>();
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
    optionen.umgebung = std::make_shared<StummeUmgebung>();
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
