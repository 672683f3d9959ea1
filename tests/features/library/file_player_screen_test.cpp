#include "core/metadata/workload_gate.h"
#include "features/library/file_player_screen.h"
#include "features/shared/player_flaeche.h"
#include "l10n/app_localizations.h"
#include "player/keep_awake.h"
#include "player/media_kit_player_controller.h"
#include "root/navigator.h"
#include "support/display_run.h"
#include "support/fake_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::FakePlayerController;
using test::ScreenHarness;

namespace {

TEST(DateiTitel, TitleElseFileNameElseTheAddressLastSegmentDecoded)
{
    struct Fall
    {
        QString file, url, title, erwartet;
    };
    for (const Fall &f : {
             Fall{u"/home/anna/Filme/Urlaub 2019.mkv"_s, {}, {}, u"Urlaub 2019.mkv"_s},
             Fall{u"/home/anna/Filme/Urlaub.mkv"_s, {}, u"Sommer"_s, u"Sommer"_s},
             Fall{{}, u"http://127.0.0.1:8080/Filme/a%20b.mkv"_s, {}, u"a b.mkv"_s},
             Fall{{}, u"ftp://127.0.0.1/Serien/%C3%84rger.mp4?x=1"_s, {}, u"Ärger.mp4"_s},
             Fall{{}, u"http://127.0.0.1:8080"_s, {}, u"http://127.0.0.1:8080"_s},
         })
        EXPECT_EQ(dateiTitel(f.file, f.url, f.title), f.erwartet) << f.file.toStdString() << f.url.toStdString();
}

/// The page pushed on the navigator as the library and the recordings push it, with a fake player.
class FilePlayerScreenTest : public ::testing::Test
{
protected:
    FilePlayerScreenTest() { aufbauen(); }
    explicit FilePlayerScreenTest(ScreenHarness::Tv tv) : h(tv) { aufbauen(); }
    ~FilePlayerScreenTest() override
    {
        Navigator::instance().attach(nullptr);
        delete stapel;
        WorkloadGate::install(nullptr);
    }

    void aufbauen()
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        WorkloadGate::install(&gate);
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); }, 0);
        h.show(stapel);
    }

    void oeffnen(const QString &file, const QString &url, const QString &title = {},
                 std::function<void(FakePlayerController &)> vorbereiten = {})
    {
        Navigator::instance().push([=, this](QWidget *parent) {
            FilePlayerUmgebung umgebung;
            umgebung.scheduler = &h.scheduler();
            umgebung.clock = &h.scheduler().clock;
            umgebung.controller = [=, this](PlayerAdressen adressen) {
                gewaehlt = adressen;
                auto fake = std::make_unique<FakePlayerController>(false);
                player = fake.get();
                calls = fake->calls;
                if (vorbereiten)
                    vorbereiten(*fake);
                return fake;
            };
            seite = new FilePlayerScreen(file, url, title, {{u"Authorization"_s, u"Basic YTpi"_s}}, parent,
                                         std::move(umgebung));
            return seite.data();
        });
        h.waitForFrames();
        ASSERT_EQ(Navigator::instance().top(), seite.data());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->opened().isEmpty() || fehlerSichtbar(); }));
        h.waitForFrames();
    }

    QString text(const char *name) const { return seite->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    bool fehlerSichtbar() const
    {
        auto *fehler = seite->findChild<QLabel *>(u"file-player-fehler"_s);
        return fehler && fehler->isVisibleTo(seite);
    }
    void spielt(std::chrono::milliseconds position, std::chrono::milliseconds dauer)
    {
        player->sendDuration(dauer);
        player->sendPosition(position);
        player->sendBuffering(false);
        player->sendPlaying(true);
        h.waitForFrames();
    }

    ScreenHarness h;
    WorkloadGate gate{&h.scheduler()};
    QStackedWidget *stapel = nullptr;
    QPointer<FilePlayerScreen> seite;
    QPointer<FakePlayerController> player;
    std::shared_ptr<QStringList> calls;
    std::optional<PlayerAdressen> gewaehlt;
};

TEST_F(FilePlayerScreenTest, LocalFilesPlayUnderTheLocalRuleAndSharesUnderTheLibrarysSchemes)
{
    oeffnen(u"/home/anna/Aufnahmen/Tagesschau.ts"_s, {});
    EXPECT_EQ(gewaehlt, PlayerAdressen::Lokal);
    EXPECT_EQ(player->opened(), QStringList{u"/home/anna/Aufnahmen/Tagesschau.ts"_s});
    EXPECT_EQ(text("file-player-titel"), u"Tagesschau.ts"_s);
    EXPECT_EQ(calls->mid(0, 3), (QStringList{u"init"_s, u"setVolume 100"_s, u"buildVideo false"_s}))
        << "the engine is made before its video view";
    Navigator::instance().pop();
    h.waitForFrames();

    oeffnen({}, u"ftp://anna:geheim@127.0.0.1:2121/Filme/a%20b.mkv"_s);
    EXPECT_EQ(gewaehlt, PlayerAdressen::Bibliothek);
    EXPECT_EQ(player->opened(), QStringList{u"ftp://anna:geheim@127.0.0.1:2121/Filme/a%20b.mkv"_s});
    EXPECT_EQ(text("file-player-titel"), u"a b.mkv"_s);
}

TEST_F(FilePlayerScreenTest, AShareThatRedirectsElsewhereIsNotOpenedWithItsSignIn)
{
    test::HttpTestServer fremd;
    ASSERT_TRUE(fremd.start(QHostAddress(u"127.0.0.2"_s)));
    fremd.fallback([](const test::HttpTestServer::Request &) { return test::HttpTestServer::Reply{200, "film"}; });
    test::HttpTestServer nas;
    ASSERT_TRUE(nas.start());
    nas.on("/Filme/weg.mkv",
           test::HttpTestServer::Reply{.status = 302, .headers = {{"Location", fremd.baseUrl().toUtf8() + "/f.mkv"}}});
    nas.on("/Filme/alt.mkv", test::HttpTestServer::Reply{.status = 301, .headers = {{"Location", "neu.mkv"}}});
    nas.on("/Filme/neu.mkv", test::HttpTestServer::Reply{206, "f"});

    oeffnen({}, nas.baseUrl() + u"/Filme/weg.mkv"_s);
    EXPECT_TRUE(player->opened().isEmpty()) << "the engine would send the sign-in to the other host";
    EXPECT_TRUE(fehlerSichtbar());
    EXPECT_TRUE(fremd.requests().isEmpty());
    Navigator::instance().pop();
    h.waitForFrames();

    // A redirect on the share's own origin is followed here; the engine gets the final address.
    oeffnen({}, nas.baseUrl() + u"/Filme/alt.mkv"_s);
    EXPECT_EQ(player->opened(), QStringList{nas.baseUrl() + u"/Filme/neu.mkv"_s});
    EXPECT_EQ(nas.requests().last().headers.value("authorization"), "Basic YTpi");
}

TEST_F(FilePlayerScreenTest, TheBarHoldsPlayPauseTimesSliderTracksAndVolumeOnly)
{
    oeffnen({}, u"http://127.0.0.1:9/Filme/Reise.mkv"_s, u"Die Reise"_s);
    spielt(std::chrono::seconds(65), std::chrono::seconds(3725));
    EXPECT_EQ(text("player-position"), u"01:05"_s);
    EXPECT_EQ(text("player-dauer"), u"1:02:05"_s);
    auto *zeitleiste = seite->findChild<QSlider *>(u"timebar"_s);
    EXPECT_NEAR(double(zeitleiste->value()) / zeitleiste->maximum(), 65.0 / 3725, 0.001);
    EXPECT_TRUE(seite->findChild<QToolButton *>(u"play-btn"_s));
    for (const char *name : {"player-anfang", "player-zurueckspulen", "player-vorspulen", "player-ende", "player-stopp",
                             "player-vollbild"})
        EXPECT_FALSE(seite->findChild<QWidget *>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(KeepAwake::halter(), 1) << "the display stays awake while the file plays";
    h.hoverSweep();
    h.savePicture(u"file_player"_s);
}

TEST_F(FilePlayerScreenTest, AClickOnThePositionSliderSeeksThere)
{
    oeffnen({}, u"http://127.0.0.1:9/Filme/Reise.mkv"_s, u"Die Reise"_s);
    spielt(std::chrono::seconds(65), std::chrono::seconds(3725));
    auto *zeitleiste = seite->findChild<QSlider *>(u"timebar"_s);
    calls->clear();
    h.click(zeitleiste, QPoint(qRound(0.8 * zeitleiste->width()), zeitleiste->height() / 2));
    const QStringList seeks = calls->filter(u"seek "_s);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_NEAR(seeks.first().mid(5).toLongLong(), 0.8 * 3'725'000, 75'000);
    h.savePicture(u"file_player_seek_click"_s);
}

TEST_F(FilePlayerScreenTest, ErrorsShowMaskedUntilPlaybackRunsAgainAndBlackPicturesNever)
{
    oeffnen({}, u"ftp://anna:geheim@127.0.0.1:2121/Filme/Reise.mkv"_s);
    player->sendError(u"VIDEO_DECODING_STALLED"_s);
    h.waitForFrames();
    EXPECT_FALSE(fehlerSichtbar());

    player->sendError(u"Failed to open ftp://anna:geheim@127.0.0.1:2121/Filme/Reise.mkv"_s);
    h.waitForFrames();
    ASSERT_TRUE(fehlerSichtbar());
    EXPECT_TRUE(text("file-player-fehler").startsWith(u"Player error: "_s));
    EXPECT_FALSE(text("file-player-fehler").contains(u"geheim"_s));

    player->sendPlaying(true);
    h.waitForFrames();
    EXPECT_FALSE(fehlerSichtbar());
}

TEST_F(FilePlayerScreenTest, AnAddressThePlayerRefusesShowsItsLineAndThePageStaysUsable)
{
    oeffnen({}, u"smb://127.0.0.1/share/Reise.mkv"_s, {},
            [](FakePlayerController &fake) { fake.ablehnen = u"Adresse nicht erlaubt (smb)"_s; });
    // The player's own line stays in the log; the page says what kind of failure it is.
    EXPECT_EQ(text("file-player-fehler"), u"Player error: This stream cannot be played."_s);
    EXPECT_FALSE(text("file-player-fehler").contains(u"127.0.0.1"_s));
    EXPECT_EQ(h.focusLabel(), u"video"_s);
}

TEST_F(FilePlayerScreenTest, CountsAsPlaybackFromThePictureUntilTheEndOrTheClose)
{
    oeffnen(u"/tmp/a.mkv"_s, {});
    EXPECT_EQ(gate.running(), 0);
    spielt(std::chrono::seconds(1), std::chrono::seconds(60));
    EXPECT_EQ(gate.running(), 1);
    player->sendCompleted();
    EXPECT_EQ(gate.running(), 0);
    player->sendPlaying(true);
    EXPECT_EQ(gate.running(), 1) << "played again after its end";
    Navigator::instance().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls->contains(u"dispose"_s); }));
    EXPECT_EQ(gate.running(), 0);
}

class FilePlayerScreenTvTest : public FilePlayerScreenTest
{
protected:
    FilePlayerScreenTvTest() : FilePlayerScreenTest(ScreenHarness::kTv) {}
};

TEST_F(FilePlayerScreenTvTest, OkPausesAndBackCloses)
{
    oeffnen({}, u"http://127.0.0.1:9/Filme/Reise%20nach%20Rom.mkv"_s);
    spielt(std::chrono::seconds(754), std::chrono::seconds(5400));
    EXPECT_EQ(h.focusLabel(), u"video"_s);
    h.press(Qt::Key_Select);
    EXPECT_TRUE(calls->contains(u"playOrPause"_s));
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"play-btn"_s);
    h.savePicture(u"file_player_tv"_s);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_NE(Navigator::instance().top(), seite.data());
}

// Set in the child process that plays on an X display.
constexpr char kImFenster[] = "TOLVEK_DATEI_SPIELER_IM_FENSTER";

void echterSpieler()
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(10);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    // A plain window: without a window manager no window becomes active.
    test::TempAppRoot root;
    QWidget fenster;
    setLocalizationScope(&fenster, u"en"_s);
    auto *lage = new QVBoxLayout(&fenster);
    lage->setContentsMargins(0, 0, 0, 0);
    WorkloadGate gate;
    WorkloadGate::install(&gate);
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/Filme/Reise.ts", [&](const test::HttpTestServer::Request &r) {
        if (r.headers.value("authorization") != "Basic YW5uYTpnZWhlaW0=")
            return test::HttpTestServer::Reply{401, "sign in"};
        return test::HttpTestServer::fileReply(r, *stream, test::HttpTestServer::Ranges::honoured);
    });
    FilePlayerUmgebung umgebung;
    umgebung.controller = [](PlayerAdressen adressen) {
        MediaKitPlayerOptionen optionen;
        optionen.adressen = adressen;
        optionen.services.engines = std::make_shared<test::StummeEngines>();
        return std::make_unique<MediaKitPlayerController>(std::move(optionen));
    };
    auto *seite =
        new FilePlayerScreen({}, server.baseUrl() + u"/Filme/Reise.ts"_s, {},
                             {{u"Authorization"_s, u"Basic YW5uYTpnZWhlaW0="_s}}, &fenster, std::move(umgebung));
    lage->addWidget(seite);
    fenster.resize(640, 360);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.running() == 1 || seite->state().fehler(); }, 30'000));
    EXPECT_FALSE(seite->state().fehler()) << seite->state().fehler().value_or(QString()).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().dauer() > std::chrono::seconds(5); }, 20'000));
    EXPECT_EQ(server.requests().first().headers.value("authorization"), "Basic YW5uYTpnZWhlaW0=");
    delete seite;
    EXPECT_EQ(gate.running(), 0);
    WorkloadGate::install(nullptr);
}

TEST(FilePlayerScreenEngine, PlaysALoopbackShareAddressWithItsSignIn)
{
    if (qEnvironmentVariableIsSet(kImFenster)) {
        echterSpieler();
        return;
    }
    const test::DisplayRun lauf = test::runOnDisplay(kImFenster);
    if (lauf.skipped)
        GTEST_SKIP() << "no display for the player's picture: " << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
}

} // namespace
