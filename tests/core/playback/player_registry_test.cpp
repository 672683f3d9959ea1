/*
 * Checks how the player registry silences players when the application goes to the background, and
 * when it reports that films have stopped. Players announce themselves and emit playingChanged;
 * the registry answers with stop or pause, and calls a hook with a reason once no film plays any
 * more. The first tests use hand-driven players that write these requests into a list, the last
 * two use the real player controller on a fake engine. The registry is shared by the whole
 * process, so each test has to leave it in the foreground, without a hook and without players.
 */
#include "core/diagnostics/crash_log.h"
#include "core/playback/player_registry.h"
#include "player/fake_player_engine.h"
#include "player/media_kit_player_controller.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tolvek;

namespace {

// A player that records what the registry asks of it; pausing ends playing like the engine player does.
class Spieler : public PlayerController
{
public:
    // The list is held by reference and shared by several players, so it also shows the order in
    // which the registry reached them.
    Spieler(QString name, bool live, QStringList &log) : m_name(std::move(name)), m_live(live), m_log(log) {}

    bool live() const override { return m_live; }
    int bufferSecs() override { return 30; }
    // Only emits the signal and keeps no state, so what the registry believes about playing comes
    // from the signal alone.
    void spielen(bool an) { emit playingChanged(an); }
    bool stopScheitert = false;

    QCoro::Task<void> init() override { co_return; }
    QCoro::Task<void> open(QString, QMap<QString, QString>, bool, std::optional<Dauer>) override { co_return; }
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override
    {
        m_log << m_name + QStringLiteral(" pause");
        emit playingChanged(false);
        co_return;
    }
    QCoro::Task<void> playOrPause() override { co_return; }
    QCoro::Task<void> stop() override
    {
        m_log << m_name + QStringLiteral(" stop");
        // The request is logged before the throw, so a failing stop still shows up in the list.
        // The exception surfaces where the task is awaited.
        if (stopScheitert)
            throw std::runtime_error("kaputt");
        co_return;
    }
    QCoro::Task<void> seek(Dauer) override { co_return; }
    QCoro::Task<void> setVolume(double) override { co_return; }
    QCoro::Task<void> setBufferSecs(int) override { co_return; }
    QCoro::Task<void> setAudioTrack(QString) override { co_return; }
    QCoro::Task<void> setSubtitleTrack(std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDeinterlace(bool) override { co_return; }
    QCoro::Task<std::optional<bool>> isInterlaced() override { co_return std::nullopt; }
    QCoro::Task<std::optional<VideoInfo>> videoInfo() override { co_return std::nullopt; }
    QCoro::Task<std::optional<BildFormat>> bildFormat() override { co_return std::nullopt; }
    QCoro::Task<void> dispose() override { co_return; }
    QWidget *buildVideo(bool) override { return nullptr; }
    std::optional<PlayerTracks> tracks() const override { return std::nullopt; }

private:
    QString m_name;
    bool m_live;
    QStringList &m_log;
};

// Fake services for an engine player, but the real registry.
PlayerServices mitRegistry(test::FakePlayerServices &fakes)
{
    PlayerServices services = fakes.services();
    // With a null registration the player announces itself to the PlayerRegistry, as the offen()
    // counts in the tests below show.
    services.registration = nullptr;
    return services;
}

class PlayerRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        PlayerRegistry::start();
        // The hook captures the fixture, so TearDown has to take it out before the fixture is
        // destroyed.
        PlayerRegistry::setBeiFilmStopp([this](const QString &grund) { hook << grund; });
    }
    void TearDown() override
    {
        // The background state outlives a test and only resumed ends it; without this the next
        // test would begin in the background.
        PlayerRegistry::instance().didChangeAppLifecycleState(LebensPhase::resumed);
        PlayerRegistry::setBeiFilmStopp({});
        // Runs for each of the three players, including those the test did not register or has
        // already unregistered.
        for (Spieler *s : {&live, &film, &film2})
            PlayerRegistry::abmelden(s);
    }

    QString text()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void phase(LebensPhase p)
    {
        PlayerRegistry::instance().didChangeAppLifecycleState(p);
        // Gives work that the phase change has queued its turn before the test looks at the
        // result.
        QCoreApplication::processEvents();
    }

    test::TempAppRoot root;
    // Declared before the players, because they keep a reference to log and must be destroyed
    // first.
    QStringList log, hook;
    Spieler live{QStringLiteral("live"), true, log};
    Spieler film{QStringLiteral("film"), false, log};
    Spieler film2{QStringLiteral("film2"), false, log};
};

TEST_F(PlayerRegistryTest, BackgroundStopsLivePlayersAndPausesFilms)
{
    PlayerRegistry::anmelden(&live);
    PlayerRegistry::anmelden(&film);
    film.spielen(true);
    ASSERT_TRUE(PlayerRegistry::filmLaeuft());

    for (LebensPhase p : {LebensPhase::inactive, LebensPhase::hidden}) {
        phase(p);
        EXPECT_FALSE(PlayerRegistry::weg());
        EXPECT_TRUE(log.isEmpty());
    }
    phase(LebensPhase::paused);
    EXPECT_TRUE(PlayerRegistry::weg());
    // The order is that of registration: live was registered before film.
    EXPECT_EQ(log, (QStringList{"live stop", "film pause"}));
    // The hook is set off by the film itself: its pause() emits playingChanged(false), and it was
    // the last film playing.
    EXPECT_EQ(hook, QStringList{"pausiert"});
    EXPECT_FALSE(PlayerRegistry::filmLaeuft());
    EXPECT_EQ(text().count(QStringLiteral("PLAYER ANHALTEN (paused): 2 offen")), 1);

    phase(LebensPhase::inactive);
    EXPECT_TRUE(PlayerRegistry::weg()) << "only resumed brings the application back";
    phase(LebensPhase::resumed);
    EXPECT_FALSE(PlayerRegistry::weg());

    struct Fall
    {
        LebensPhase phase;
        bool weg;
    };
    // istWeg judges a phase by itself, while weg() remembers: inactive alone is not away, yet
    // after paused it leaves weg() true, as checked above.
    for (const Fall &f :
         {Fall{LebensPhase::resumed, false}, Fall{LebensPhase::inactive, false}, Fall{LebensPhase::hidden, false},
          Fall{LebensPhase::paused, true}, Fall{LebensPhase::detached, true}})
        EXPECT_EQ(PlayerRegistry::istWeg(f.phase), f.weg) << int(f.phase);
}

TEST_F(PlayerRegistryTest, HookRunsWhenTheLastFilmStopsOrCloses)
{
    PlayerRegistry::anmelden(&live);
    PlayerRegistry::anmelden(&film);
    PlayerRegistry::anmelden(&film2);
    // A live player that starts and stops while no film plays must not set off the hook either;
    // the first check of hook below covers this too.
    live.spielen(true);
    live.spielen(false);
    film.spielen(true);
    film2.spielen(true);
    film.spielen(false);
    EXPECT_TRUE(hook.isEmpty()) << "another film still plays";
    PlayerRegistry::abmelden(&film);
    EXPECT_TRUE(hook.isEmpty()) << "closing a paused film while another plays";
    // film2 still plays when it is closed, so this one call both ends the last film and reports
    // it.
    PlayerRegistry::abmelden(&film2);
    EXPECT_EQ(hook, QStringList{"geschlossen"});
    PlayerRegistry::abmelden(&live);
    EXPECT_EQ(hook, QStringList{"geschlossen"}) << "live players never count as films";

    PlayerRegistry::anmelden(&film);
    // This film was closed without having played since it was registered, which gives the other
    // reason text.
    PlayerRegistry::abmelden(&film);
    EXPECT_EQ(hook, (QStringList{"geschlossen", "geschlossen (pausiert)"}));
    film.spielen(true);
    EXPECT_FALSE(PlayerRegistry::filmLaeuft()) << "an unregistered player is no longer watched";
}

TEST_F(PlayerRegistryTest, StopAllStopsEveryPlayerDespiteFailuresAndSaysNothingWhenNoneIsOpen)
{
    QCoro::waitFor(PlayerRegistry::alleStoppen(QStringLiteral("Panik")));
    EXPECT_FALSE(text().contains(QStringLiteral("PLAYER STOPP")));
    EXPECT_EQ(PlayerRegistry::uebersicht(), QStringLiteral("0"));

    PlayerRegistry::anmelden(&film);
    PlayerRegistry::anmelden(&live);
    // The failing player is registered first, so the stop of live proves that the loop goes on
    // after an exception. waitFor would rethrow it if alleStoppen let it through.
    film.stopScheitert = true;
    QCoro::waitFor(PlayerRegistry::alleStoppen(QStringLiteral("Panik")));
    EXPECT_EQ(log, (QStringList{"film stop", "live stop"}));
    EXPECT_TRUE(text().contains(QStringLiteral("PLAYER STOPP (Panik): 2 offen")));
    // Stopping does not unregister: both players stay open until abmelden.
    EXPECT_EQ(PlayerRegistry::offen(), 2);
}

TEST_F(PlayerRegistryTest, EnginePlayerMadeInTheBackgroundIsSilencedAndOpensOnlyAfterTheReturn)
{
    test::FakePlayerServices fakes;
    MediaKitPlayerOptionen optionen;
    optionen.services = mitRegistry(fakes);
    MediaKitPlayerController a(optionen), b(optionen);
    QCoro::waitFor(a.init());
    phase(LebensPhase::paused);
    // b registers while the application is already away, so no later phase change would reach it;
    // the registration itself has to lead to the stop.
    QCoro::waitFor(b.init());
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.engines->engine->commandsNamed(QStringLiteral("stop")).size(), 1);
    EXPECT_TRUE(text().contains(QStringLiteral("PLAYER im Hintergrund angemeldet \u2014 sofort still")));
    EXPECT_EQ(PlayerRegistry::uebersicht(), QStringLiteral("2(MediaKitPlayerControllerx2)"));

    // In the background open() returns without an error and sends no loadfile. The count of 1
    // further down shows that it is not made up for on the return either; the caller has to open
    // again.
    QCoro::waitFor(b.open(QStringLiteral("http://127.0.0.1:1/a.ts")));
    EXPECT_TRUE(fakes.engines->engine->commandsNamed(QStringLiteral("loadfile")).isEmpty());
    phase(LebensPhase::resumed);
    QCoro::waitFor(b.open(QStringLiteral("http://127.0.0.1:1/a.ts")));
    EXPECT_EQ(fakes.engines->engine->commandsNamed(QStringLiteral("loadfile")).size(), 1);

    // dispose() takes the player out of the registry, so the count falls with each one.
    QCoro::waitFor(b.dispose());
    EXPECT_EQ(PlayerRegistry::offen(), 1);
    QCoro::waitFor(a.dispose());
    EXPECT_EQ(PlayerRegistry::offen(), 0);
}

TEST_F(PlayerRegistryTest, AStoppedOrFailedEngineFilmLeavesTheSetOfPlayingFilms)
{
    test::FakePlayerServices fakes;
    MediaKitPlayerOptionen optionen;
    optionen.services = mitRegistry(fakes);
    MediaKitPlayerController film(optionen);
    QCoro::waitFor(film.init());
    // Fetched after init(), in which the player gets its engine.
    auto &engine = *fakes.engines->engine;

    QCoro::waitFor(film.open(QStringLiteral("http://127.0.0.1:1/film.mkv")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(PlayerRegistry::filmLaeuft());
    QCoro::waitFor(film.stop());
    QCoreApplication::processEvents();
    EXPECT_FALSE(PlayerRegistry::filmLaeuft());
    EXPECT_EQ(hook, QStringList{"pausiert"}) << "held-back uploads go up";

    QCoro::waitFor(film.open(QStringLiteral("http://127.0.0.1:1/kaputt.mkv")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(PlayerRegistry::filmLaeuft());
    // No events are processed before the next check, so the film has to leave the set while the
    // property change is being delivered.
    engine.change(QStringLiteral("idle-active"), true); // the engine gave up on the stream
    EXPECT_FALSE(PlayerRegistry::filmLaeuft());
    EXPECT_EQ(hook, (QStringList{"pausiert", "pausiert"}));
    QCoro::waitFor(film.dispose());
}

} // namespace
