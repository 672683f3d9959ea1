#include "core/config/app_settings.h"
#include "core/utils/method_channel.h"
#include "features/shared/bild_rahmen.h"
#include "host/channel_registry.h"
#include "host/method_codec.h"
#include "player/keep_awake.h"
#include "player/media_kit_player_controller.h"
#include "player/untertitel_rahmen.h"
#include "player/video_view.h"
#include "support/display_run.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvek;

namespace {

// Set in the child process that runs the window test on an X display.
constexpr char kImFenster[] = "TOLVEK_BILDTEST_IM_FENSTER";
constexpr char kKleinImFenster[] = "TOLVEK_BILDTEST_KLEIN_IM_FENSTER";

// Red at the top and blue at the bottom, as the source shows them.
bool aufrecht(const QImage &bild)
{
    const QRgb oben = bild.pixel(bild.width() / 2, bild.height() / 4);
    const QRgb unten = bild.pixel(bild.width() / 2, bild.height() * 3 / 4);
    return qRed(oben) > 160 && qBlue(oben) < 96 && qBlue(unten) > 160 && qRed(unten) < 96;
}

std::optional<qint64> verworfen(test::StummeEngines &engines)
{
    const std::optional<QString> wert = engines.letzte->property(QStringLiteral("frame-drop-count"));
    return wert ? std::optional(wert->toLongLong()) : std::nullopt;
}

void bildImFenster()
{
    {
        QOffscreenSurface flaeche;
        flaeche.create();
        QOpenGLContext probe;
        if (!probe.create() || !probe.makeCurrent(&flaeche))
            GTEST_SKIP() << "no OpenGL on this display";
    }
    const std::optional<QByteArray> stream = test::makeTestTransportStream(10, test::TestBild::RotUeberBlau);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::TempAppRoot root;
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/kanal.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    auto engines = std::make_shared<test::StummeEngines>();
    optionen.services.engines = engines;
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    QWidget anderesFenster; // outlives the view, which may end up inside it
    std::unique_ptr<VideoView> view(static_cast<VideoView *>(player.buildVideo(false)));
    view->resize(320, 240);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(view->hatRenderer()) << "the engine made no renderer in the view's context";

    QSignalSpy positionen(&player, &PlayerController::positionChanged);
    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/live/kanal.ts")));
    bool gesehen = false;
    QElapsedTimer uhr;
    uhr.start();
    while (!gesehen && uhr.elapsed() < 20'000) {
        positionen.wait(1'000);
        gesehen = aufrecht(view->grabFramebuffer());
    }
    EXPECT_TRUE(gesehen) << "the picture did not arrive, or upside down";
    EXPECT_EQ(KeepAwake::halter(), 1) << "the display is kept awake while playing";

    // A hidden view still takes every picture: the engine neither waits for it nor counts pictures as dropped. The
    // stretch is 2 s of the stream, however long the machine takes to play them.
    qint64 bis = -1;
    QObject::connect(&player, &PlayerController::positionChanged,
                     [&bis](std::chrono::milliseconds p) { bis = p.count(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bis >= 0; }, 20'000));
    const std::optional<qint64> vorher = verworfen(*engines);
    ASSERT_TRUE(vorher);
    const qint64 ab = bis;
    view->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bis >= ab + 2'000; }, 20'000))
        << "the stream stood still behind the hidden view, at " << bis << " ms since " << ab << " ms";
    // Without that all 25 pictures a second would be dropped; a busy machine drops some anyway, so the test only
    // asks that most of them were taken.
    const qint64 bilder = (bis - ab) * 25 / 1'000;
    EXPECT_LE(verworfen(*engines).value_or(-1), *vorher + bilder / 2)
        << "pictures of the hidden view were dropped (" << bilder << " in the stretch)";
    EXPECT_TRUE(player.spielt());

    // Windows share no OpenGL context: moved to another window, the view gives up its renderer with the old context
    // and makes a new one on the new window's. (The picture comes back with the stream's next key frame, which this
    // short file, read in full by now, does not have.)
    const auto renderer = [&] {
        return std::ranges::count_if(engines->letzte->eigenschaften,
                                     [](const auto &e) { return e.first == QLatin1String("vo"); });
    };
    ASSERT_EQ(renderer(), 1);
    anderesFenster.resize(320, 240);
    view->setParent(&anderesFenster);
    view->show();
    anderesFenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anderesFenster));
    view->grabFramebuffer();
    EXPECT_TRUE(view->hatRenderer()) << "no renderer on the new window's context";
    EXPECT_EQ(renderer(), 2) << "the renderer of the old context was kept";

    // The engine goes first: the view's renderer must be freed before it.
    QCoro::waitFor(player.dispose());
    EXPECT_FALSE(view->hatRenderer());
    EXPECT_EQ(KeepAwake::halter(), 0);
    view.reset();
}

TEST(VideoView, ShowsTheStreamsPictureInARealWindow)
{
    if (qEnvironmentVariableIsSet(kImFenster)) {
        bildImFenster();
        return;
    }
    // The window needs an X display: the one given, else a private Xvfb.
    const test::DisplayRun lauf = test::runOnDisplay(kImFenster);
    if (lauf.skipped)
        GTEST_SKIP() << "the OpenGL view cannot be shown: " << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
}

// Live TV on the safe picture path at half size: the engine draws into a picture of half the view's size, which the
// view scales up, the right way up.
void kleinImFenster()
{
    {
        QOffscreenSurface flaeche;
        flaeche.create();
        QOpenGLContext probe;
        if (!probe.create() || !probe.makeCurrent(&flaeche))
            GTEST_SKIP() << "no OpenGL on this display";
    }
    const std::optional<QByteArray> stream = test::makeTestTransportStream(10, test::TestBild::RotUeberBlau);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::TempAppRoot root;
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/kanal.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});
    AppSettings::instance().videoScale = 0.5;

    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.reliableDecode = true;
    optionen.services.engines = std::make_shared<test::StummeEngines>();
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    std::unique_ptr<VideoView> view(static_cast<VideoView *>(player.buildVideo(false)));
    view->resize(320, 240);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy positionen(&player, &PlayerController::positionChanged);
    QCoro::waitFor(player.open(server.baseUrl() + QStringLiteral("/live/kanal.ts")));
    bool gesehen = false;
    QElapsedTimer uhr;
    uhr.start();
    while (!gesehen && uhr.elapsed() < 20'000) {
        positionen.wait(1'000);
        gesehen = aufrecht(view->grabFramebuffer());
    }
    EXPECT_TRUE(gesehen) << "the smaller picture did not arrive, or upside down";
    EXPECT_EQ(view->renderGroesse(), QSize(160, 120) * view->devicePixelRatioF());
    QCoro::waitFor(player.dispose());
    AppSettings::instance().videoScale = 0.0;
}

TEST(VideoView, DrawsLiveTvOnTheSafePathSmallerAndScalesItUp)
{
    if (qEnvironmentVariableIsSet(kKleinImFenster)) {
        kleinImFenster();
        return;
    }
    const test::DisplayRun lauf = test::runOnDisplay(kKleinImFenster);
    if (lauf.skipped)
        GTEST_SKIP() << "the OpenGL view cannot be shown: " << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
}

TEST(UntertitelRahmen, MarginsGrowByTheBorderOnlyWhereTheOverlayCoversIt)
{
    BildRahmen rahmen(new QWidget);
    rahmen.resize(1000, 500);
    rahmen.setRand({5, 10}, true); // 50 px left and right, 50 px top and bottom
    UntertitelRahmen ueberRand(true, &rahmen), mitSteuerung(false, &rahmen);
    UntertitelRahmen innen(true, rahmen.child());
    ueberRand.setGeometry(rahmen.rect());
    mitSteuerung.setGeometry(rahmen.rect());
    innen.setGeometry(rahmen.innenFlaeche());
    EXPECT_EQ(ueberRand.abstaende(), QMargins(66, 50, 66, 74));
    EXPECT_EQ(mitSteuerung.abstaende(), UntertitelRahmen::kRand);
    EXPECT_EQ(innen.abstaende(), UntertitelRahmen::kRand) << "inside the border there is nothing to avoid";

    // The text sits on its background above the bottom margin and nowhere else.
    UntertitelRahmen text(false);
    text.resize(640, 360);
    text.setText(QStringLiteral("Hallo Welt"));
    QImage bild(text.size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    text.render(&bild, {}, {}, QWidget::DrawChildren);
    auto gemalt = [&bild](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < bild.width(); ++x)
                if (qAlpha(bild.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(gemalt(360 - 24 - 45, 360 - 24));
    EXPECT_FALSE(gemalt(0, 360 - 24 - 46));
    EXPECT_FALSE(gemalt(360 - 24, 360));
    text.setText({});
    bild.fill(Qt::transparent);
    text.render(&bild, {}, {}, QWidget::DrawChildren);
    EXPECT_FALSE(gemalt(0, 360));
}

// Answers every call like the host's plug-in and records it.
class Kanaele : public host::ChannelRegistry
{
public:
    QStringList aufrufe;
    void setHandler(const QString &, Handler) override {}
    void send(const QString &channel, const QByteArray &message, ReplyFn reply) override
    {
        if (const auto call = host::MethodCodec::decodeCall(message))
            aufrufe << channel + QLatin1Char(' ') + call->method;
        reply(host::MethodCodec::encodeSuccess(true).bytes);
    }
};

TEST(KeepAwake, TheDisplayStaysAwakeWhileAnyHolderWantsIt)
{
    Kanaele kanaele;
    MethodChannel::setRegistry(&kanaele);
    KeepAwake::halten();
    KeepAwake::halten();
    KeepAwake::loslassen();
    EXPECT_EQ(kanaele.aufrufe, QStringList{"tolvek/keep_awake enable"}) << "another view still plays";
    KeepAwake::loslassen();
    KeepAwake::loslassen();
    QCoreApplication::processEvents();
    EXPECT_EQ(kanaele.aufrufe, (QStringList{"tolvek/keep_awake enable", "tolvek/keep_awake disable"}));
    MethodChannel::setRegistry(nullptr);
}

} // namespace
