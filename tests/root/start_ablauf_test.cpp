#include "core/config/geheimfach.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/metadata_bootstrap.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/support/fern_config_service.h"
#include "core/support/support_service.h"
#include "core/sync/sync_service.h"
#include "features/shared/fehler_ansicht.h"
#include "features/startup/intro_gate.h"
#include "player/media_kit_player_controller.h"
#include "root/iptv_app.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "root/start_ablauf.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QStackedWidget>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

QString logText()
{
    CrashLog::spuelen();
    QFile f(CrashLog::path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ThrowingSync final : SyncService
{
    QCoro::Task<> pullAndMerge() override
    {
        throw std::runtime_error("Tresor kaputt");
        co_return;
    }
    QCoro::Task<> flush() override
    {
        ++flushes;
        co_return;
    }
    QCoro::Task<> holenWennNeuer() override
    {
        ++holen;
        co_return;
    }
    int flushes = 0;
    int holen = 0;
};

struct CountingProfiles final : ProfileManager
{
    QCoro::Task<> init() override
    {
        ++inits;
        co_return;
    }
    int inits = 0;
};

struct CountingBootstrap final : MetadataBootstrap
{
    QCoro::Task<> start() override
    {
        ++starts;
        co_return;
    }
    int starts = 0;
};

struct CountingSupport final : SupportService
{
    QCoro::Task<> checkUnread() override
    {
        ++checks;
        co_return;
    }
    int checks = 0;
};

struct ReachableFernConfig final : FernConfigService
{
    QCoro::Task<> frischKonfiguriert() { co_await m_frisch(); }
    void melden(const QString &text) { m_meldung(text); }
};

class StartAblaufTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        SyncService::install(&sync);
        ProfileManager::install(&profiles);
        MetadataBootstrap::install(&bootstrap);
        SupportService::install(&support);
        FernConfigService::install(&fernConfig);
    }
    void TearDown() override
    {
        SyncService::install(nullptr);
        ProfileManager::install(nullptr);
        MetadataBootstrap::install(nullptr);
        SupportService::install(nullptr);
        FernConfigService::install(nullptr);
    }

    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    ThrowingSync sync;
    CountingProfiles profiles;
    CountingBootstrap bootstrap;
    CountingSupport support;
    ReachableFernConfig fernConfig;
};

TEST_F(StartAblaufTest, RunsEveryStepAndShowsTheSplashScreen)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate});
    QCoro::waitFor(start.ausfuehren());

    EXPECT_TRUE(logText().contains(QStringLiteral("] Zone: SyncService.pullAndMerge: Tresor kaputt\n")))
        << "a failing step is logged";
    EXPECT_EQ(profiles.inits, 1) << "and the start goes on";
    ASSERT_NE(start.app(), nullptr);
    EXPECT_EQ(start.app()->parentWidget(), &slot);
    ASSERT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("SplashScreen"));

    // The intro never releases the gate: the deferred work starts 25 seconds after it was first awaited.
    scheduler.advanceMs(24999);
    QCoreApplication::processEvents();
    EXPECT_EQ(bootstrap.starts, 0);
    scheduler.advanceMs(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(bootstrap.starts, 1);

    // The 6-hour check of unread support messages re-arms itself.
    const int before = support.checks;
    scheduler.advanceMs(2 * StartAblauf::kUngelesenPruefungMs);
    EXPECT_EQ(support.checks, before + 2);
}

TEST_F(StartAblaufTest, RemoteConfigurationCallbacksReachTheInterfaceOnlyWhileItExists)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate});
    QCoro::waitFor(start.ausfuehren());
    Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
    ASSERT_EQ(Navigator::instance().depth(), 2);

    QCoro::waitFor(fernConfig.frischKonfiguriert());
    ASSERT_EQ(Navigator::instance().depth(), 1) << "every route is replaced";
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("ProfilePickerScreen"));

    fernConfig.melden(QStringLiteral("Konfiguration uebernommen"));
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QStringLiteral("Konfiguration uebernommen"));
    scheduler.advanceMs(Messenger::kAnzeigeMs);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the notice closes by itself";

    delete start.app();
    EXPECT_FALSE(Navigator::instance().exists());
    QCoro::waitFor(fernConfig.frischKonfiguriert()); // nothing left to replace: must not crash
    fernConfig.melden(QStringLiteral("weg"));
}

TEST_F(StartAblaufTest, PlayerRegistryFollowsTheLifecycleAndAStoppedFilmFlushesTheSync)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate});
    QCoro::waitFor(start.ausfuehren());
    start.lebenslauf()->phase(LebensPhase::paused);
    EXPECT_TRUE(PlayerRegistry::weg());
    start.lebenslauf()->phase(LebensPhase::resumed);
    EXPECT_FALSE(PlayerRegistry::weg());

    const int vorher = sync.flushes;
    MediaKitPlayerController film;
    PlayerRegistry::anmelden(&film);
    PlayerRegistry::abmelden(&film);
    EXPECT_EQ(sync.flushes, vorher + 1);
    PlayerRegistry::setBeiFilmStopp({});
}

TEST(NavigatorTest, AScreenThatFailsToBuildShowsTheErrorPage)
{
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    QStackedWidget stack;
    Navigator::instance().attach(&stack);
    Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); });
    Navigator::instance().push([](QWidget *) -> QWidget * { throw std::runtime_error("Kein Bild"); });
    EXPECT_NE(qobject_cast<FehlerAnsicht *>(Navigator::instance().top()), nullptr);
    EXPECT_TRUE(logText().contains(QStringLiteral("] Qt: Kein Bild\n")));
    Navigator::instance().pop();
    Navigator::instance().pop();
    EXPECT_EQ(Navigator::instance().depth(), 1) << "the first route stays";
    Navigator::instance().attach(nullptr);
}

TEST(LifecycleTest, ResumeActionsRunOnTheFirstReturnThenAtMostEveryFiveMinutes)
{
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    ThrowingSync sync;
    CountingSupport support;
    SyncService::install(&sync);
    SupportService::install(&support);
    test::FakeClock clock;
    SyncLifecycleObserver observer(&clock);

    auto returnAfterMs = [&](qint64 ms) {
        clock.advanceMs(ms);
        observer.phase(LebensPhase::inactive);
        observer.phase(LebensPhase::resumed);
    };
    returnAfterMs(0);
    EXPECT_EQ(support.checks, 1) << "the first return always runs them";
    returnAfterMs(240'000);
    EXPECT_EQ(support.checks, 1);
    returnAfterMs(59'999);
    EXPECT_EQ(support.checks, 1) << "a return inside the window does not move it";
    returnAfterMs(1);
    EXPECT_EQ(support.checks, 2);
    EXPECT_EQ(sync.holen, 2);

    observer.phase(LebensPhase::hidden);
    observer.phase(LebensPhase::paused);
    EXPECT_EQ(sync.flushes, 1);
    EXPECT_FALSE(logText().contains(QStringLiteral("SITZUNG ENDE sauber"))) << "the background is no end";
    observer.phase(LebensPhase::detached);
    EXPECT_EQ(sync.flushes, 2);
    EXPECT_TRUE(logText().contains(QStringLiteral("SITZUNG ENDE sauber")));

    SyncService::install(nullptr);
    SupportService::install(nullptr);
}

} // namespace
