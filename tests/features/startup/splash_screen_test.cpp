#include "core/config/app_settings.h"
#include "core/config/branding.h"
#include "features/shared/tolvek_zeichen.h"
#include "features/startup/intro_bild.h"
#include "features/startup/intro_gate.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/setup_screen.h"
#include "features/startup/splash_screen.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"
#include "root/navigator.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/ffmpeg_stream.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"
#include "support/test_artifacts.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Counts how often the start went on past the intro, in place of the overscan question.
struct ZaehlendeFrage
{
    int aufrufe = 0;
};

const QString kLaeuft = QStringLiteral("VORSPANN: Video laeuft");
const QString kErsatz = QStringLiteral("VORSPANN: Video fehlgeschlagen \u2014 Ersatz gezeichnet");

// A splash screen as the first route of the navigator, with a scripted player and fake time.
class SplashTest : public ::testing::Test
{
public:
    SplashTest() : m_branding(Branding::instance()), m_settings{AppSettings::instance().introAus}
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        datei = ordner.filePath(QStringLiteral("vorspann.mp4"));
        QFile f(datei);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("mp4") == 3);
        // In the window from the start: screens find the message catalogue while they are built.
        h.window()->layout()->addWidget(stack);
        Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
    }
    ~SplashTest() override
    {
        Navigator::instance().attach(nullptr);
        Branding::instance() = m_branding;
        AppSettings::instance().introAus = m_settings;
    }

    void zeigen()
    {
        SplashUmgebung u;
        u.player = [this] {
            auto neu = std::make_unique<FakePlayerController>(false);
            neu->calls = calls;
            if (einrichten)
                einrichten(*neu);
            player = neu.get();
            ++erzeugt;
            return neu;
        };
        u.vorspann = datei;
        u.scheduler = &h.scheduler();
        u.clock = &h.scheduler().clock;
        u.gate = &gate;
        if (!echteFolge)
            u.weiter = [this] { ++frage.aufrufe; };
        Navigator::instance().replaceAll([u](QWidget *parent) { return new SplashScreen(parent, u); });
        if (!stack->isVisible())
            h.show();
        h.waitForFrames();
    }
    SplashScreen *splash() { return qobject_cast<SplashScreen *>(Navigator::instance().top()); }
    QStringList notes()
    {
        QStringList vorspann;
        for (const QString &zeile : h.logLines())
            if (zeile.startsWith(QLatin1String("VORSPANN")))
                vorspann << zeile;
        return vorspann;
    }

    ScreenHarness h;
    QTemporaryDir ordner;
    QString datei;
    QStackedWidget *stack = new QStackedWidget;
    IntroGate gate{&h.scheduler()};
    ZaehlendeFrage frage;
    // The real way on after the intro in place of the counter.
    bool echteFolge = false;
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::function<void(FakePlayerController &)> einrichten;
    QPointer<FakePlayerController> player;
    int erzeugt = 0;

private:
    Branding m_branding;
    bool m_settings;
};

TEST_F(SplashTest, TheIntroOpensPausedUnderItsSafetyTimerShowsItsFirstPictureAndPlays)
{
    einrichten = [](FakePlayerController &p) { p.halten(QStringLiteral("open")); };
    zeigen();
    EXPECT_EQ(h.focusLabel(), "splash");
    // The view first: the engine decodes the picture only for a view.
    EXPECT_EQ(*calls, (QStringList{"init", "buildVideo false", "open " + datei}));
    ASSERT_TRUE(splash()->videoSichtbar());
    const QWidget *video = splash()->findChild<QWidget *>(QStringLiteral("splash-video"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->geometry(), splash()->rect()) << "the video covers the screen";
    EXPECT_FALSE(gate.istFrei());
    EXPECT_EQ(splash()->findChild<QLabel *>(QStringLiteral("splash-version"))->text(), "Version 1.19.319");

    player->videoInfoAntwort = VideoInfo{1920, 1080, 4000};
    player->freigeben(QStringLiteral("open"));
    h.waitForFrames();
    EXPECT_EQ(calls->mid(3), (QStringList{"videoInfo", "play"}));
    EXPECT_EQ(notes(), QStringList{kLaeuft});
    EXPECT_FALSE(splash()->animationGestartet());

    player->sendCompleted();
    EXPECT_EQ(frage.aufrufe, 1) << "the end of the video goes on";
    EXPECT_TRUE(gate.istFrei());
    player->sendCompleted();
    h.press(Qt::Key_Select);
    EXPECT_EQ(frage.aufrufe, 1) << "a skip after the end goes on no second time";

    // The next route replaces the splash: the video stops and its player goes.
    Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); });
    h.waitForFrames();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls->mid(5), (QStringList{"stop", "dispose"}));
}

TEST_F(SplashTest, WithoutAPictureTheVideoPlaysAfterTwoSecondsAndTheVideoPhaseEndsAfterFifteen)
{
    zeigen();
    h.advanceMs(SplashScreen::kErstesBildMs - 1);
    EXPECT_FALSE(calls->contains("play"));
    EXPECT_GT(calls->count("videoInfo"), 20) << "the player is asked again and again";
    h.advanceMs(1);
    EXPECT_TRUE(calls->contains("play")) << "a missing picture is no failure";
    EXPECT_EQ(notes(), QStringList{kLaeuft});

    h.advanceMs(SplashScreen::kSicherungMs - SplashScreen::kErstesBildMs - 1);
    EXPECT_EQ(frage.aufrufe, 0);
    h.advanceMs(1);
    EXPECT_EQ(frage.aufrufe, 1) << "a video that never ends is left after 15 seconds";

    // The timer runs from before the open: a video that never opens is left as well.
    einrichten = [](FakePlayerController &p) { p.halten(QStringLiteral("open")); };
    zeigen();
    h.advanceMs(SplashScreen::kSicherungMs);
    EXPECT_EQ(frage.aufrufe, 2);
}

TEST_F(SplashTest, SkipKeysAClickAndBackGoOnOnceOtherKeysPassOn)
{
    einrichten = [](FakePlayerController &p) { p.videoInfoAntwort = VideoInfo{320, 240, 0}; };
    zeigen();
    for (const int taste : {int(Qt::Key_Down), int(Qt::Key_A), int(Qt::Key_Menu), int(Qt::Key_MediaNext)})
        EXPECT_FALSE(h.press(taste)) << taste;
    EXPECT_EQ(frage.aufrufe, 0);

    const int skips[] = {Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_MediaTogglePlayPause,
                         Qt::Key_Escape, Qt::Key_Back};
    int erwartet = 0;
    for (const int taste : skips) {
        EXPECT_TRUE(h.press(taste)) << taste;
        EXPECT_EQ(frage.aufrufe, ++erwartet) << taste;
        EXPECT_TRUE(h.press(taste)) << "a second skip is handled and does nothing";
        EXPECT_EQ(frage.aufrufe, erwartet);
        zeigen();
    }
    QTest::mouseClick(splash(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(frage.aufrufe, erwartet + 1);
}

TEST_F(SplashTest, APlayerErrorDrawsTheIntroOnceWhichGoesOnAfterItsEndAndAPause)
{
    zeigen();
    ASSERT_TRUE(splash()->videoSichtbar());
    player->sendError(QStringLiteral("Dekoder kaputt"));
    EXPECT_EQ(notes(), QStringList{kErsatz});
    EXPECT_TRUE(splash()->animationGestartet());
    EXPECT_TRUE(gate.istFrei()) << "the drawn intro opens the gate when it starts";
    EXPECT_FALSE(splash()->videoSichtbar());
    EXPECT_EQ(splash()->findChild<QWidget *>(QStringLiteral("splash-video")), nullptr);
    EXPECT_EQ(calls->mid(calls->size() - 2), (QStringList{"stop", "dispose"})) << "the player goes at once";

    const qsizetype vorher = calls->size();
    player->sendError(QStringLiteral("noch einer"));
    h.advanceMs(SplashScreen::kSicherungMs);
    EXPECT_EQ(notes(), QStringList{kErsatz}) << "a later error and the old safety timer change nothing";
    EXPECT_EQ(calls->size(), vorher);
    EXPECT_EQ(frage.aufrufe, 1) << "the drawn intro went on meanwhile";

    zeigen();
    player->sendError(QStringLiteral("Dekoder kaputt"));
    h.advanceMs(SplashScreen::kAnimationMs + SplashScreen::kNachlaufMs - 1);
    EXPECT_EQ(frage.aufrufe, 1);
    h.advanceMs(1);
    EXPECT_EQ(frage.aufrufe, 2);
}

TEST_F(SplashTest, AFailingStartIsLoggedAndDrawsTheIntro)
{
    const struct
    {
        const char *fall;
        const char *operation; // of the player that fails; empty: the file is missing
        QStringList notes;
        QStringList calls;
    } faelle[] = {
        {"init fails", "init", {"VORSPANN: Start fehlgeschlagen (kaputt)"}, {"init", "stop", "dispose"}},
        {"open fails",
         "open",
         {"VORSPANN: Start fehlgeschlagen (kaputt)", kErsatz},
         {"init", "buildVideo false", "open " + datei, "stop", "dispose"}},
        // The engine is never made for a file that is not there.
        {"no intro file", "", {"VORSPANN: Start fehlgeschlagen (vorspann.mp4 fehlt)"}, {}},
    };
    for (const auto &f : faelle) {
        calls->clear();
        h.logLines();
        const QString operation = QString::fromLatin1(f.operation);
        einrichten = [operation](FakePlayerController &p) {
            if (!operation.isEmpty())
                p.fehler.insert(operation, QStringLiteral("kaputt"));
        };
        if (operation.isEmpty())
            QFile::remove(datei);
        const QStringList vorher = h.logLines();
        zeigen();
        QStringList neu = notes().mid(vorher.filter(QStringLiteral("VORSPANN")).size());
        EXPECT_EQ(neu, f.notes) << f.fall;
        EXPECT_EQ(*calls, f.calls) << f.fall;
        EXPECT_TRUE(splash()->animationGestartet()) << f.fall;
        EXPECT_FALSE(splash()->videoSichtbar()) << f.fall;
    }
}

TEST_F(SplashTest, OnlyTheOwnBrandPlaysTheVideoAndWithTheIntroOffGoesOnAtOnce)
{
    const struct
    {
        const char *fall;
        QString name;
        bool logo;
        bool introAus;
        bool animation;
    } faelle[] = {
        {"own brand, intro off", Branding::kProductName, false, true, false},
        {"brand logo", Branding::kProductName, true, false, true},
        {"brand logo, intro off", Branding::kProductName, true, true, true},
        {"other name", QStringLiteral("Kanalwelt"), false, false, true},
        {"other name, intro off", QStringLiteral("Kanalwelt"), false, true, true},
    };
    for (const auto &f : faelle) {
        Branding::instance().appName = f.name;
        Branding::instance().hasLogo = f.logo;
        AppSettings::instance().introAus = f.introAus;
        frage.aufrufe = 0;
        zeigen();
        EXPECT_EQ(erzeugt, 0) << f.fall << ": no video";
        EXPECT_EQ(splash()->animationGestartet(), f.animation) << f.fall;
        EXPECT_EQ(frage.aufrufe, f.animation ? 0 : 1) << f.fall;
        EXPECT_EQ(h.focusLabel(), "splash") << f.fall;
    }
}

TEST_F(SplashTest, ClosingTheSplashReleasesTheGateAndEndsAPlayerStillStarting)
{
    einrichten = [](FakePlayerController &p) { p.halten(QStringLiteral("init")); };
    zeigen();
    QPointer<FakePlayerController> wartend = player;
    Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gate.istFrei());
    ASSERT_TRUE(wartend);
    wartend->freigeben(QStringLiteral("init"));
    h.waitForFrames();
    EXPECT_EQ(*calls, (QStringList{"init", "stop", "dispose"})) << "the player made for a closed screen goes";
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_EQ(frage.aufrufe, 0);
}

// The chain's end: without access and without the choice to go without, the setup; else the profile picker.
TEST_F(SplashTest, AfterTheIntroComesTheSetupOrTheProfilePicker)
{
    echteFolge = true;
    // Two profiles: the picker waits for a choice.
    FakeProfiles profile;
    profile.liste = {testProfil("Anna"), testProfil("Ben")};
    profile.aktiv = "anna";
    ProfileManager::install(&profile);
    AppSettings &settings = AppSettings::instance();
    const SourceKind art = settings.sourceKind;
    const bool ohne = settings.ohneZugang;
    const struct
    {
        SourceKind art;
        bool ohneZugang;
        const char *ziel;
    } faelle[] = {
        {SourceKind::xtream, false, "SetupScreen"},
        {SourceKind::xtream, true, "ProfilePickerScreen"},
        {SourceKind::ard, false, "ProfilePickerScreen"}, // the broadcaster's library needs no access data
    };
    for (const auto &f : faelle) {
        settings.sourceKind = f.art;
        settings.ohneZugang = f.ohneZugang;
        zeigen();
        h.press(Qt::Key_Select);
        EXPECT_EQ(Navigator::instance().top()->objectName(), QString::fromLatin1(f.ziel));
        EXPECT_NE(Navigator::instance().blende(), nullptr) << "the next screen fades in";
        h.advanceMs(Navigator::kBlendeMs);
        EXPECT_EQ(Navigator::instance().blende(), nullptr);
    }
    settings.sourceKind = art;
    settings.ohneZugang = ohne;
    ProfileManager::install(nullptr);
}

// The engine player with a plain stand-in for its video view: the offscreen platform has no OpenGL (the view has a
// test of its own under a real display).
class OhneAnsicht final : public MediaKitPlayerController
{
public:
    using MediaKitPlayerController::MediaKitPlayerController;
    QWidget *buildVideo(bool) override { return new QWidget; }
};

// The engine plays a short clip from the intro file: its first picture comes, it plays to its end, the start goes on.
TEST_F(SplashTest, TheEnginePlaysTheIntroFileToItsEnd)
{
    const std::optional<QByteArray> clip = makeTestTransportStream(2);
    if (!clip)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*clip) == clip->size());
    f.close();
    auto engines = std::make_shared<StummeEngines>(true);
    SplashUmgebung u;
    u.player = [engines] {
        MediaKitPlayerOptionen optionen;
        optionen.adressen = PlayerAdressen::Lokal;
        optionen.services.engines = engines;
        return std::make_unique<OhneAnsicht>(std::move(optionen));
    };
    u.vorspann = datei;
    u.gate = &gate;
    u.weiter = [this] { ++frage.aufrufe; };
    Navigator::instance().replaceAll([u](QWidget *parent) { return new SplashScreen(parent, u); });
    h.show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return frage.aufrufe > 0; }, 20'000));
    EXPECT_EQ(notes(), QStringList{kLaeuft}) << h.logLines().join(u'\n').toStdString();
    EXPECT_FALSE(splash()->animationGestartet());
    Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200); // the engine ends on its own thread
}

// A frame of the drawn intro towards its end, with the light band over the word mark; kept for a look by eye.
TEST_F(SplashTest, TheDrawnIntroAt1280x720)
{
    zeigen();
    player->sendError(QStringLiteral("kein Bild"));
    const IntroBild *bild = splash()->bild();
    EXPECT_EQ(bild->werte().zeichen, 0);
    h.advanceMs(SplashScreen::kAnimationMs * 85 / 100);
    const IntroWerte werte = bild->werte();
    EXPECT_EQ(werte.zeichen, 1);
    EXPECT_EQ(werte.titel, 1);
    EXPECT_GT(werte.schimmer, 0.2);
    EXPECT_LT(werte.schimmer, 0.8);

    const QImage schirm = h.window()->grab().toImage();
    ASSERT_EQ(schirm.size(), QSize(1280, 720));
    EXPECT_TRUE(saveArtifact(schirm, QStringLiteral("splash.png")));
    EXPECT_LT(schirm.pixelColor(2, 2).lightness(), 20) << "a dark ground";
    const QRectF wort = bild->wortmarkeRechteck();
    int hell = 0;
    for (int x = int(wort.left()); x < int(wort.right()); ++x)
        for (int y = int(wort.top()); y < int(wort.bottom()); y += 3)
            hell += schirm.pixelColor(x, y).lightness() > 150;
    EXPECT_GT(hell, 200) << "the word mark is drawn";
    int amber = 0;
    const QColor zeichen = QColor::fromRgba(TolvekZeichen::kAmber);
    for (int x = 540; x < 740; ++x)
        for (int y = 150; y < 360; ++y)
            amber += schirm.pixelColor(x, y) == zeichen;
    EXPECT_GT(amber, 100) << "the emblem's amber ring";
}

TEST(IntroWerte, EachValueRunsOverItsOwnStretchOfTheCourse)
{
    const IntroWerte anfang = IntroWerte::bei(0);
    const IntroWerte ende = IntroWerte::bei(1);
    for (const auto &[name, a, e] :
         {std::tuple{"zeichen", anfang.zeichen, ende.zeichen}, std::tuple{"ringe", anfang.ringe, ende.ringe},
          std::tuple{"play", anfang.play, ende.play}, std::tuple{"titel", anfang.titel, ende.titel},
          std::tuple{"untertitel", anfang.untertitel, ende.untertitel},
          std::tuple{"schimmer", anfang.schimmer, ende.schimmer}}) {
        EXPECT_EQ(a, 0) << name;
        EXPECT_EQ(e, 1) << name;
    }
    const IntroWerte mitte = IntroWerte::bei(0.5);
    EXPECT_EQ(mitte.zeichen, 1) << "the emblem is in by a quarter";
    EXPECT_GT(mitte.ringe, 0.5);
    EXPECT_LT(mitte.ringe, 1);
    EXPECT_GT(mitte.titel, 0);
    EXPECT_EQ(mitte.untertitel, 0) << "the tagline starts at 55 %";
    EXPECT_EQ(mitte.schimmer, 0) << "the band starts at 70 %";
    EXPECT_EQ(IntroWerte::bei(0.9).untertitel, 1);
}

} // namespace
