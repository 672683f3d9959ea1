/*
 * Shows the player page with a fake player and checks what it displays, which station it opens and
 * how it lets the player go; a last test runs RadioPlayerState alone on the real engine. The page
 * gets a factory instead of a player, and seite() uses that to keep a pointer to the fake and its
 * call log. Tests then send player events through the fake and read the status line, the buttons
 * or the log. Tests that install a global gate or profile manager do so before the page is built
 * and clear it after the page is gone.
 */
#include "core/metadata/workload_gate.h"
#include "core/utils/detached_task.h"
#include "features/radio/radio_player_screen.h"
#include "features/radio/radio_player_state.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"
#include "radio_test_verzeichnis.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/ffmpeg_stream.h"
#include "support/live_stream_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using test::FakePlayerController;

namespace {

// The id ends the URL, so the list of opened URLs reads as the order of stations played.
QList<RadioStation> dreiSender()
{
    QList<RadioStation> stations;
    for (const char *id : {"eins", "zwei", "drei"}) {
        RadioStation s;
        s.stationuuid = QString::fromLatin1(id);
        s.name = QStringLiteral("Radio ") + s.stationuuid;
        s.url = QStringLiteral("http://127.0.0.1:9/") + s.stationuuid;
        s.codec = QStringLiteral("mp3");
        s.bitrate = 128;
        s.country = QStringLiteral("Germany");
        stations << s;
    }
    return stations;
}

// The page and the player are held by QPointer, so both read as null once deleted and a test may
// delete the page itself. The call log is shared with the fake and stays readable after the fake
// is gone, which the checks for "dispose" rely on.
class RadioPlayerTest : public ::testing::Test
{
protected:
    RadioPlayerTest() { setLocalizationScope(h.window(), QStringLiteral("en")); }
    explicit RadioPlayerTest(test::ScreenHarness::Tv tv) : h(tv)
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
    }

    // vorbereiten runs inside the factory, before the page receives the fake, so a call can be
    // held back before the page makes it. It is copied into the factory and thus does not depend
    // on this call's arguments living on.
    RadioPlayerScreen *seite(int start, std::function<void(FakePlayerController &)> vorbereiten = {})
    {
        m_screen = new RadioPlayerScreen(dreiSender(), start, h.window(), [this, vorbereiten] {
            auto fake = std::make_unique<FakePlayerController>();
            m_calls = fake->calls;
            m_player = fake.get();
            if (vorbereiten)
                vorbereiten(*fake);
            return fake;
        });
        h.useAppTheme();
        h.show(m_screen);
        h.waitForFrames();
        return m_screen;
    }
    // Reads the label's text even when the label is hidden; statusSichtbar() tells whether the
    // user sees it.
    QString status() const { return m_screen->findChild<QLabel *>(QStringLiteral("radio-player-status"))->text(); }
    bool statusSichtbar() const
    {
        return m_screen->findChild<QLabel *>(QStringLiteral("radio-player-status"))->isVisible();
    }
    QPushButton *knopf(const char *name) const { return m_screen->findChild<QPushButton *>(QString::fromLatin1(name)); }

    test::ScreenHarness h;
    test::TestVerzeichnis verzeichnis;
    QPointer<RadioPlayerScreen> m_screen;
    QPointer<FakePlayerController> m_player;
    std::shared_ptr<QStringList> m_calls;
};

} // namespace

TEST_F(RadioPlayerTest, TheStatusLineShowsErrorTitleSpinnerOrNoTitleInThatOrder)
{
    seite(0);
    ASSERT_TRUE(m_player);
    EXPECT_EQ(m_player->opened(), QStringList{QStringLiteral("http://127.0.0.1:9/eins")});
    EXPECT_TRUE(m_calls->contains(QStringLiteral("setVolume 100")));
    EXPECT_FALSE(statusSichtbar()) << "the spinner while it buffers";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-inhalt"));

    // With buffering over, no title and no error, the line falls to its last choice, the note that
    // no track info comes.
    m_player->sendBuffering(false);
    EXPECT_EQ(status(), QStringLiteral("This station does not send any track info."));
    emit m_player->nowPlaying(QStringLiteral("  <b>x</b> "));
    EXPECT_EQ(status(), QStringLiteral("<b>x</b>"));
    // Titles come from the stream, so the label must show markup as typed characters; with
    // automatic text format "<b>x</b>" would appear as a bold x.
    EXPECT_EQ(m_screen->findChild<QLabel *>(QStringLiteral("radio-player-status"))->textFormat(), Qt::PlainText);
    emit m_player->nowPlaying(QStringLiteral("Zweiter Titel"));
    EXPECT_EQ(status(), QStringLiteral("Zweiter Titel"));
    m_player->sendError(QStringLiteral("Verbindung verloren"));
    // The error wins although a title is already there. Only the beginning is compared, which
    // leaves open what follows the sentence.
    EXPECT_TRUE(status().startsWith(QStringLiteral("This station cannot be reached right now.")));
    h.hoverSweep();
    h.savePicture(QStringLiteral("radio_player"));

    // The click report reaches the directory without anyone waiting for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !verzeichnis.m_server.requests().isEmpty(); }, 10000));
    EXPECT_EQ(verzeichnis.m_server.requests().first().target, QByteArray("/json/url/eins"));
}

TEST_F(RadioPlayerTest, PreviousAndNextStopAtTheEndsOfTheList)
{
    // Starts on the last of three stations, index 2, so next is disabled from the outset.
    seite(2);
    EXPECT_TRUE(knopf("radio-player-voriger")->isEnabled());
    EXPECT_FALSE(knopf("radio-player-naechster")->isEnabled());
    h.press(Qt::Key_Right);
    EXPECT_EQ(m_screen->state()->position(), 2) << "no wrap-around";
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Left);
    EXPECT_EQ(m_screen->state()->position(), 0);
    EXPECT_FALSE(knopf("radio-player-voriger")->isEnabled());
    EXPECT_TRUE(knopf("radio-player-naechster")->isEnabled());
    // Three entries for four positions tried: the Right at the end of the list opened nothing a
    // second time.
    EXPECT_EQ(m_player->opened(),
              (QStringList{QStringLiteral("http://127.0.0.1:9/drei"), QStringLiteral("http://127.0.0.1:9/zwei"),
                           QStringLiteral("http://127.0.0.1:9/eins")}));
}

TEST_F(RadioPlayerTest, CountsAsPlaybackWhilePlayingAndStopsTheSoundWhenClosed)
{
    // The gate must be installed before the page exists, so that playback is counted in this one
    // and not in another.
    WorkloadGate gate(&h.scheduler());
    WorkloadGate::install(&gate);
    seite(1);
    m_player->sendPlaying(true);
    EXPECT_EQ(gate.running(), 1);
    delete m_screen;
    // The player is disposed of after the page's destructor has returned, hence the wait. The log
    // is still there because the test shares it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_calls->contains(QStringLiteral("dispose")); }, 10000));
    EXPECT_EQ(gate.running(), 0);
    EXPECT_LT(m_calls->indexOf(QStringLiteral("stop")), m_calls->indexOf(QStringLiteral("dispose")));
    // The gate is a local variable, so the global pointer to it is cleared before it goes.
    WorkloadGate::install(nullptr);
}

TEST_F(RadioPlayerTest, ClosedWhileTheEngineStartsNothingIsOpened)
{
    // Holding "init" freezes the start of the player halfway; the page is deleted in that gap and
    // init is released afterwards.
    seite(0, [](FakePlayerController &fake) { fake.halten(QStringLiteral("init")); });
    ASSERT_TRUE(m_player);
    // The player has to outlive the page here: it is still needed for the release of its held
    // init.
    QPointer<FakePlayerController> player = m_player;
    delete m_screen;
    player->freigeben(QStringLiteral("init"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_calls->contains(QStringLiteral("dispose")); }, 10000));
    // One more round of events gives a late open the chance to reach the log before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_calls->filter(QStringLiteral("open")).isEmpty()) << m_calls->join(u',').toStdString();
}

// The same fixture on the harness's TV setting.
class RadioPlayerTvTest : public RadioPlayerTest
{
protected:
    RadioPlayerTvTest() : RadioPlayerTest(test::ScreenHarness::kTv) {}
};

TEST_F(RadioPlayerTvTest, PicturePlayingWithATitle)
{
    test::FakeProfiles profiles;
    profiles.liste = {test::testProfil(QStringLiteral("Anna"))};
    profiles.aktiv = QStringLiteral("anna");
    ProfileManager::install(&profiles);
    seite(1);
    m_player->sendBuffering(false);
    emit m_player->nowPlaying(QStringLiteral("Queen – Bohemian Rhapsody"));
    // Moves from the second station to the third. The end of buffering and the title are then sent
    // again, for the picture to show the new station playing.
    h.press(Qt::Key_Right);
    m_player->sendBuffering(false);
    emit m_player->nowPlaying(QStringLiteral("Queen – Bohemian Rhapsody"));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-inhalt"));
    h.savePicture(QStringLiteral("radio_player_tv"));
    // The page goes first, while the profiles it may use are still installed and alive.
    delete m_screen;
    ProfileManager::install(nullptr);
}

// The real engine on a loopback stream: the sound starts, counts as playback, and the player goes with the state.
TEST(RadioPlayerState, PlaysALoopbackStreamOnTheRealEngine)
{
    // Yields no value when the stream cannot be made; the test is then skipped and does not fail.
    const std::optional<QByteArray> stream = test::makeTestTransportStream(30);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    test::TestVerzeichnis verzeichnis;
    WorkloadGate gate(&h.scheduler());
    WorkloadGate::install(&gate);
    test::LiveStreamServer server(*stream, 30);
    ASSERT_TRUE(server.start());
    RadioStation station;
    station.stationuuid = QStringLiteral("echt");
    station.name = QStringLiteral("Echt FM");
    station.url = server.baseUrl() + QStringLiteral("/radio.ts");
    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.titelBeobachten = true;
    optionen.services.engines = std::make_shared<test::StummeEngines>(true);
    auto player = std::make_unique<MediaKitPlayerController>(optionen);
    // Taken before the player is moved into the state, this pointer later tells whether the engine
    // was really destroyed.
    const QPointer<PlayerController> engine(player.get());
    {
        // The inner block ends the state's life while gate, server and harness are still there to
        // observe it.
        RadioPlayerState state({station}, 0, std::move(player));
        startDetached(state.starten());
        // An error ends the wait too, so a failed start is reported at once with the log and not
        // after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.running() == 1 || state.fehler(); }, 20'000))
            << h.logLines().join(u'\n').toStdString();
        EXPECT_FALSE(state.fehler()) << state.fehler().value_or(QString()).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.connections() >= 1; }, 20'000));
    }
    // The playback count drops as soon as the state is destroyed, whereas the engine may take
    // longer and is waited for.
    EXPECT_EQ(gate.running(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.isNull(); }, 20'000)) << "stopped and released after the page";
    WorkloadGate::install(nullptr);
}
