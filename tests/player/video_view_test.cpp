#include "core/player/mpv_engine.h"
#include "core/player/player_umgebung.h"
#include "core/utils/method_channel.h"
#include "features/shared/bild_rahmen.h"
#include "host/channel_registry.h"
#include "host/method_codec.h"
#include "player/keep_awake.h"
#include "player/media_kit_player_controller.h"
#include "player/untertitel_rahmen.h"
#include "player/video_view.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Set in the child process that runs the window test on an X display.
constexpr char kImFenster[] = "TOLVEK_BILDTEST_IM_FENSTER";

bool nichtSchwarz(const QImage &bild)
{
    for (int y = 0; y < bild.height(); y += 4)
        for (int x = 0; x < bild.width(); x += 4) {
            const QRgb p = bild.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) > 96)
                return true;
        }
    return false;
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
    const std::optional<QByteArray> stream = test::makeTestTransportStream(4);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::TempAppRoot root;
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/kanal.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.umgebung = std::make_shared<test::StummeUmgebung>();
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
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
        gesehen = nichtSchwarz(view->grabFramebuffer());
    }
    EXPECT_TRUE(gesehen) << "the view stayed black";
    EXPECT_EQ(KeepAwake::halter(), 1) << "the display is kept awake while playing";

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
    QString display = qEnvironmentVariable("DISPLAY");
    QProcess xvfb;
    if (display.isEmpty()) {
        const QString programm = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (programm.isEmpty())
            GTEST_SKIP() << "no X display and no Xvfb: the OpenGL view cannot be shown";
        xvfb.start(programm,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray nummer;
        QElapsedTimer uhr;
        uhr.start();
        while (!nummer.contains('\n') && uhr.elapsed() < 10'000 && xvfb.waitForReadyRead(1'000))
            nummer += xvfb.readAllStandardOutput();
        if (!nummer.contains('\n'))
            GTEST_SKIP() << "Xvfb did not start";
        display = QLatin1Char(':') + QString::fromLatin1(nummer).trimmed();
    }
    QProcess kind;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    umgebung.insert(QStringLiteral("DISPLAY"), display);
    umgebung.insert(QString::fromLatin1(kImFenster), QStringLiteral("1"));
    kind.setProcessEnvironment(umgebung);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=VideoView.ShowsTheStreamsPictureInARealWindow")});
    const bool fertig = kind.waitForFinished(90'000);
    if (!fertig)
        kind.kill();
    kind.waitForFinished(5'000);
    const QString ausgabe = QString::fromUtf8(kind.readAll());
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5'000))
            xvfb.kill();
    }
    ASSERT_TRUE(fertig) << "the window test did not end within 90 s\n" << ausgabe.toStdString();
    if (ausgabe.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << ausgabe.section(QStringLiteral("Skipped\n"), 1).section(QLatin1Char('\n'), 0, 0).toStdString();
    EXPECT_EQ(kind.exitCode(), 0) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("[  PASSED  ] 1 test"))) << ausgabe.toStdString();
}

TEST(UntertitelRahmen, MarginsGrowByTheBorderOnlyWhereTheOverlayCoversIt)
{
    BildRahmen rahmen(new QWidget);
    rahmen.resize(1000, 500);
    rahmen.setRand({5, 10}); // 50 px left and right, 50 px top and bottom
    UntertitelRahmen ueberRand(true, &rahmen), mitSteuerung(false, &rahmen);
    UntertitelRahmen innen(true, rahmen.child());
    ueberRand.setGeometry(rahmen.rect());
    mitSteuerung.setGeometry(rahmen.rect());
    innen.setGeometry(rahmen.child()->rect());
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
