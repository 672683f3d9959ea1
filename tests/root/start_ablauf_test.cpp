#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/config/geheimfach.h"
#include "core/diagnostics/auto_report.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/perf_probe.h"
#include "core/diagnostics/wachhund.h"
#include "core/library/private_library.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/metadata_bootstrap.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/notifications/local_notifications.h"
#include "core/panic/panik.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/radio_upkeep.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/sport/sport_ticker.h"
#include "core/support/fern_config_service.h"
#include "core/support/support_service.h"
#include "core/sync/sync_service.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/method_channel.h"
#include "core/utils/safe_file.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "core/xtream/account_status.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/load_error.h"
#include "features/shared/tv_focus_registry.h"
#include "features/startup/intro_gate.h"
#include "host/channel_registry.h"
#include "player/media_kit_player_controller.h"
#include "root/iptv_app.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "root/start_ablauf.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/held_file_worker.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroFuture>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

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
    QCoro::Task<> reportExpiry(std::optional<QDateTime> expiry) override
    {
        expiries.append(expiry);
        co_return;
    }
    int checks = 0;
    QList<std::optional<QDateTime>> expiries;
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
        ASSERT_TRUE(hersteller.start());
        hersteller.on("/version.json", test::HttpTestServer::Reply{200, "{}", {}, 0, false});
        update = std::make_unique<UpdateService>(UpdateUmgebung{hersteller.baseUrl(), &scheduler.clock, &scheduler});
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
    test::HttpTestServer hersteller;
    std::unique_ptr<UpdateService> update;
};

TEST_F(StartAblaufTest, RunsEveryStepAndShowsTheSplashScreen)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    QCoro::waitFor(start.ausfuehren());

    EXPECT_TRUE(logText().contains(QStringLiteral("] Zone: SyncService.pullAndMerge: Tresor kaputt\n")))
        << "a failing step is logged";
    EXPECT_EQ(profiles.inits, 1) << "and the start goes on";
    ASSERT_TRUE(TvFocusRegistry::melder()) << "focus lines reach the diagnostic log";
    TvFocusRegistry::melder()(QStringLiteral("FOKUS: probe nicht erreicht"));
    EXPECT_TRUE(logText().contains(QStringLiteral(" \u00B7 FOKUS: probe nicht erreicht\n")));
    TvFocusRegistry::setMelder({});
    ASSERT_NE(start.app(), nullptr);
    EXPECT_EQ(start.app()->parentWidget(), &slot);
    ASSERT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("SplashScreen"));
    EXPECT_FALSE(AppSettings::instance().tvMode) << "a desktop is no television box";
    EXPECT_FALSE(LocalNotifications::instance().enabled());

    // The intro never releases the gate: the deferred work starts 25 seconds after it was first awaited.
    scheduler.advanceMs(24999);
    QCoreApplication::processEvents();
    EXPECT_EQ(bootstrap.starts, 0);
    EXPECT_TRUE(hersteller.requests().isEmpty()) << "the update check waits for the intro";
    scheduler.advanceMs(1);
    // Once the TLS backend, loading on a worker, is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bootstrap.starts == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hersteller.requests().size() == 1; }));

    // The 6-hour check of unread support messages re-arms itself, and so does the update check: its first
    // turn falls within 6 hours of the check after the intro and stays home.
    const int before = support.checks;
    scheduler.advanceMs(2 * StartAblauf::kUngelesenPruefungMs);
    EXPECT_EQ(support.checks, before + 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hersteller.requests().size() == 2; }));
    EXPECT_TRUE(hersteller.requests().last().target.startsWith("/version.json?t="));
}

TEST_F(StartAblaufTest, EveryChangeOfTheProviderAccountReportsItsExpiry)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    QCoro::waitFor(start.ausfuehren());
    ASSERT_TRUE(support.expiries.isEmpty());

    Observable<std::optional<XtreamAccount>> &account = AccountStatus::instance().account;
    const QDateTime ablauf = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    XtreamAccount konto;
    konto.expiresAt = ablauf;
    account.set(konto);
    account.set(konto);
    konto.activeConnections = 1;
    account.set(konto);
    konto.expiresAt.reset();
    account.set(konto);
    account.set(std::nullopt);
    EXPECT_EQ(support.expiries, (QList<std::optional<QDateTime>>{ablauf, ablauf, std::nullopt, std::nullopt}));
}

// Loading stored settings waits for the sealing key; a key ring whose unlock prompt nobody answers holds the start
// only until the key store's time-out, and the first screen appears.
TEST_F(StartAblaufTest, AKeyRingThatNeverAnswersHoldsTheStartOnlyUntilTheTimeOut)
{
    QFile settings(root.supportFile(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly) && settings.write("{\"xtreamHost\":\"http://127.0.0.1\"}") > 0);
    settings.close();
    QPromise<void> never;
    never.start();
    auto store = std::make_shared<test::FakeSecretStore>();
    store->gate = never.future();
    Geheimfach::instance().setStore(store, &scheduler);

    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate});
    auto running = start.ausfuehren();
    // The steps before the settings read and write files on a worker thread.
    QElapsedTimer waited;
    waited.start();
    while (store->reads == 0 && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(store->reads, 1);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(running.isReady());
    EXPECT_EQ(start.app(), nullptr) << "the settings wait for the key";

    scheduler.advanceMs(Geheimfach::kSpeicherFristMs);
    QCoro::waitFor(running);
    ASSERT_NE(start.app(), nullptr);
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("SplashScreen"));
    EXPECT_EQ(AppSettings::instance().xtreamHost, QStringLiteral("http://127.0.0.1")) << "plain settings still load";
    Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
}

// A sync pull whose server never answers: it ends only when the test lets it.
struct HaengenderAbgleich final : SyncService
{
    QCoro::Task<> pullAndMerge() override
    {
        ++pulls;
        co_await antwort.future();
        ++fertig;
    }
    QPromise<void> antwort;
    int pulls = 0;
    int fertig = 0;
};

// The pull before the first screen has a short bound; after it the interface starts (in the window, shown from the
// start in the theme's background) while the pull goes on behind it.
TEST_F(StartAblaufTest, ASyncPullThatDoesNotAnswerHoldsTheFirstScreenOnlyBriefly)
{
    HaengenderAbgleich haengt;
    haengt.antwort.start();
    SyncService::install(&haengt);
    QWidget slot;
    slot.resize(320, 180);
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    auto running = start.ausfuehren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return haengt.pulls == 1; }, 10'000));
    scheduler.advanceMs(StartAblauf::kAbgleichVorStartMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(start.app(), nullptr);
    ASSERT_TRUE(slot.isVisible()) << "the window shows at once";
    const QColor grund = AppAccent().background();
    EXPECT_EQ(slot.grab().toImage().pixelColor(20, 20), grund) << "in the theme's background, never an empty grey";

    scheduler.advanceMs(1);
    QCoro::waitFor(running);
    ASSERT_NE(start.app(), nullptr);
    EXPECT_EQ(slot.findChild<QWidget *>(QStringLiteral("StartHintergrund")), nullptr)
        << "the first screen takes the background's place";
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("SplashScreen"));
    EXPECT_TRUE(logText().contains(QStringLiteral("ABGLEICH: laeuft nach dem Start weiter")));
    EXPECT_EQ(haengt.fertig, 0);
    haengt.antwort.finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return haengt.fertig == 1; })) << "the pull ends behind the interface";
    SyncService::install(&sync);
}

TEST_F(StartAblaufTest, RemoteConfigurationCallbacksReachTheInterfaceOnlyWhileItExists)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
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

TEST_F(StartAblaufTest, ThePanicWipeEndsWithTheSetupScreenAsTheOnlyScreen)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    QCoro::waitFor(start.ausfuehren());
    Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
    ASSERT_EQ(Navigator::instance().depth(), 2);

    QCoro::waitFor(Panik::instance().loeschen());
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("SetupScreen"));
    delete start.app();
}

// "Account details" on a list's failed load opens the access page of the settings over the failed screen.
TEST_F(StartAblaufTest, AccountDetailsOnAFailedLoadOpenTheAccessSettings)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    QCoro::waitFor(start.ausfuehren());
    const int tiefe = Navigator::instance().depth();
    // Inside the application, whose language its texts take.
    auto *fehler = new LoadError({QStringLiteral("Empfangs-Timeout nach 30000 ms")}, [] {}, start.app());
    auto *zugang = fehler->findChild<QPushButton *>(QStringLiteral("load-error-zugang"));
    ASSERT_NE(zugang, nullptr);
    zugang->click();
    ASSERT_EQ(Navigator::instance().depth(), tiefe + 1);
    EXPECT_EQ(Navigator::instance().top()->objectName(), QStringLiteral("zugang"));
    delete start.app();
}

TEST_F(StartAblaufTest, PlayerRegistryFollowsTheLifecycleAndAStoppedFilmFlushesTheSync)
{
    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, update.get()});
    QCoro::waitFor(start.ausfuehren());
    start.lebenslauf()->phase(LebensPhase::paused);
    EXPECT_TRUE(PlayerRegistry::weg());
    start.lebenslauf()->phase(LebensPhase::resumed);
    EXPECT_FALSE(PlayerRegistry::weg());

    const int vorher = sync.flushes;
    MediaKitPlayerController film;
    PlayerRegistry::anmelden(&film);
    // A player that could open no sound output: the notice says so.
    emit film.keinTon();
    EXPECT_EQ(Messenger::instance().sichtbarerText(), AppTexte::texte().playerNoSound());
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

// The end takes the interface down first, while the host's channels answer (a player on its way out releases the
// display through them), then writes, and notes the clean end only after everything that follows the end has run;
// from then on a call finds the channels gone and does nothing.
TEST(LifecycleTest, TheEndTakesTheInterfaceDownFirstAndNotesTheCleanEndLast)
{
    struct Kanaele final : host::ChannelRegistry
    {
        QStringList gesendet;
        void setHandler(const QString &, Handler) override {}
        void send(const QString &channel, const QByteArray &, ReplyFn reply) override
        {
            gesendet << channel;
            reply({});
        }
    } kanaele;
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    ThrowingSync sync;
    SyncService::install(&sync);
    MethodChannel::setRegistry(&kanaele);
    test::FakeClock clock;
    SyncLifecycleObserver observer(&clock);
    QStringList folge;
    observer.setAbbau([&] {
        folge << QStringLiteral("abbau");
        EXPECT_EQ(sync.flushes, 0) << "the screens go before the writes";
        QCoro::waitFor(MethodChannel(QStringLiteral("tolvek/keep_awake")).invoke(QStringLiteral("disable")));
    });
    QObject::connect(&observer, &SyncLifecycleObserver::phaseGeaendert, [&](LebensPhase phase) {
        folge << QStringLiteral("phase");
        EXPECT_EQ(phase, LebensPhase::detached);
        EXPECT_FALSE(logText().contains(QStringLiteral("SITZUNG ENDE sauber"))) << "not before the end has run";
    });
    observer.phase(LebensPhase::detached);
    EXPECT_EQ(folge, (QStringList{QStringLiteral("abbau"), QStringLiteral("phase")}));
    EXPECT_EQ(sync.flushes, 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("SITZUNG ENDE sauber")));
    EXPECT_EQ(kanaele.gesendet, QStringList{QStringLiteral("tolvek/keep_awake")});
    const MethodCallResult danach =
        QCoro::waitFor(MethodChannel(QStringLiteral("tolvek/keep_awake")).invoke(QStringLiteral("enable")));
    EXPECT_TRUE(danach.notImplemented);
    EXPECT_EQ(kanaele.gesendet.size(), 1) << "the channels count as gone after the end";
    SyncService::install(nullptr);
}

// A channel watched just before the program ends is still the last one at the next start: the profile's data, which
// waits a moment to be written, is written at the end.
TEST(LifecycleTest, TheEndWritesTheProfilesPendingChanges)
{
    test::TempAppRoot root;
    ThrowingSync sync;
    SyncService::install(&sync);
    QCoro::waitFor(ProfileManager::instance().init());
    QCoro::waitFor(ProfileManager::instance().saveLastLiveChannel(4711));
    test::FakeClock clock;
    SyncLifecycleObserver observer(&clock);
    observer.phase(LebensPhase::detached);
    QCoro::waitFor(queuedFileWorkDone());
    bool geschrieben = false;
    QDirIterator dateien(root.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (dateien.hasNext()) {
        QFile datei(dateien.next());
        geschrieben = geschrieben || (datei.open(QIODevice::ReadOnly) &&
                                      QRegularExpression(QStringLiteral("\"lastLiveChannel\"\\s*:\\s*4711"))
                                          .match(QString::fromUtf8(datei.readAll()))
                                          .hasMatch());
    }
    EXPECT_TRUE(geschrieben);
    SyncService::install(nullptr);
}

// The same while an earlier write of the profile's data still waits for its turn on the file workers: the end's write
// goes behind it at once, as no event loop runs after the end to let that one finish first.
TEST(LifecycleTest, TheEndWritesThemAlsoWhileAnEarlierWriteWaitsForItsTurn)
{
    test::TempAppRoot root;
    ThrowingSync sync;
    SyncService::install(&sync);
    ProfileManager &profile = ProfileManager::instance();
    QCoro::waitFor(profile.init());
    QCoro::waitFor(queuedFileWorkDone());
    QCoro::waitFor(profile.saveLastLiveChannel(4711));
    test::HeldFileWorker gehalten;
    startDetached(profile.writePendingData());
    QCoro::waitFor(profile.saveLastLiveChannel(4712));
    test::FakeClock clock;
    SyncLifecycleObserver observer(&clock);
    observer.phase(LebensPhase::detached);
    gehalten.release();
    ASSERT_TRUE(queuedFileWorkDoneWithin(std::chrono::seconds(30)));
    QFile daten(profile.datenDatei(profile.activeId()));
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly)) << daten.fileName().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\"lastLiveChannel\"\\s*:\\s*4712"))
                    .match(QString::fromUtf8(daten.readAll()))
                    .hasMatch());
    SyncService::install(nullptr);
}

// Seams that note each call of the start-up in one trace.
QStringList &trace()
{
    static QStringList steps;
    return steps;
}

QCoro::Task<> noted(const char *step)
{
    trace() << QString::fromLatin1(step);
    co_return;
}

struct TracingSync final : SyncService
{
    QCoro::Task<> pullAndMerge() override { return noted("SyncService.pullAndMerge"); }
    void startPeriodic() override { trace() << u"SyncService.startPeriodic"_s; }
};
struct TracingProfiles final : ProfileManager
{
    QCoro::Task<> init() override { return noted("ProfileManager.init"); }
    void applyProfileLook() override { trace() << u"ProfileManager.applyProfileLook"_s; }
};
struct TracingRecordings final : ScheduledRecordingService
{
    QCoro::Task<> init() override { return noted("ScheduledRecordingService.init"); }
};
struct TracingLibrary final : PrivateLibrary
{
    QCoro::Task<> init() override { return noted("PrivateLibrary.init"); }
};
struct TracingQuality final : StreamQualityCache
{
    QCoro::Task<> init() override { return noted("StreamQualityCache.init"); }
};
struct TracingGenres final : GenreCache
{
    QCoro::Task<> init() override { return noted("GenreCache.init"); }
};
struct TracingVpnStore final : VpnStore
{
    QCoro::Task<> load() override { return noted("VpnStore.load"); }
    bool enabled() const override { return true; }
    bool autoConnect() const override { return true; }
};
struct TracingVpn final : VpnService
{
    QCoro::Task<> init() override { return noted("VpnService.init"); }
    QCoro::Task<> connectAuto() override
    {
        trace() << u"VpnService.connectAuto"_s;
        co_return;
    }
};
struct TracingCodecs final : CodecInventar
{
    QCoro::Task<std::optional<bool>> exoPlayerEmpfohlen() override
    {
        trace() << u"CodecInventar.exoPlayerEmpfohlen"_s;
        co_return std::nullopt;
    }
};
struct TracingPerf final : PerfProbe
{
    void start() override { trace() << u"PerfProbe.start"_s; }
};
struct TracingLeistung final : LeistungsAutomatik
{
    void anwenden() override { trace() << u"LeistungsAutomatik.anwenden"_s; }
    QCoro::Task<> ausAbsturzLernen(std::optional<QVariantMap>) override
    {
        return noted("LeistungsAutomatik.ausAbsturzLernen");
    }
};
struct TracingDevice final : DeviceProbe
{
    QCoro::Task<std::optional<QVariantMap>> lastExit() override
    {
        trace() << u"DeviceProbe.lastExit"_s;
        co_return std::nullopt;
    }
};
struct TracingJanitor final : MemoryJanitor
{
    void start() override { trace() << u"MemoryJanitor.start"_s; }
};
struct TracingWachhund final : Wachhund
{
    void start(Schreiber appendLines) override
    {
        trace() << u"Wachhund.start"_s;
        // The watchdog writes through the log itself.
        if (!appendLines(u"WACHHUND Probe"_s))
            trace() << u"Wachhund ohne Log"_s;
    }
};
struct TracingAutoReport final : AutoReport
{
    QCoro::Task<> pruefeUndMelde() override { return noted("AutoReport.pruefeUndMelde"); }
};
struct TracingRadio final : RadioUpkeep
{
    QCoro::Task<> init() override { return noted("RadioUpkeep.init"); }
    QCoro::Task<> vielleichtPruefen() override { return noted("RadioUpkeep.vielleichtPruefen"); }
};
struct TracingBootstrap final : MetadataBootstrap
{
    QCoro::Task<> start() override { return noted("MetadataBootstrap.start"); }
};
struct TracingSport final : SportTicker
{
    void starten() override { trace() << u"SportTicker.starten"_s; }
};
struct TracingSupport final : SupportService
{
    QCoro::Task<> checkUnread() override { return noted("SupportService.checkUnread"); }
};
struct TracingFernConfig final : FernConfigService
{
    void start() override { trace() << u"FernConfigService.start"_s; }
};
struct TracingPanik final : Panik
{
    void start() override { trace() << u"Panik.start"_s; }
};

// Installs `Impl` as the instance of the seam `Base` while it lives.
template <class Base, class Impl> struct Installed
{
    Installed() { Base::install(&impl); }
    ~Installed() { Base::install(nullptr); }
    Impl impl;
};

TEST(StartReihenfolge, TheStepsRunInTheirOrderAndTheDeferredGroupAfterTheIntro)
{
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
    trace().clear();
    Installed<SyncService, TracingSync> sync;
    Installed<ProfileManager, TracingProfiles> profiles;
    Installed<ScheduledRecordingService, TracingRecordings> recordings;
    Installed<PrivateLibrary, TracingLibrary> library;
    Installed<StreamQualityCache, TracingQuality> quality;
    Installed<GenreCache, TracingGenres> genres;
    Installed<VpnStore, TracingVpnStore> vpnStore;
    Installed<VpnService, TracingVpn> vpn;
    Installed<CodecInventar, TracingCodecs> codecs;
    Installed<PerfProbe, TracingPerf> perf;
    Installed<LeistungsAutomatik, TracingLeistung> leistung;
    Installed<DeviceProbe, TracingDevice> device;
    Installed<MemoryJanitor, TracingJanitor> janitor;
    Installed<Wachhund, TracingWachhund> wachhund;
    Installed<AutoReport, TracingAutoReport> autoReport;
    Installed<RadioUpkeep, TracingRadio> radio;
    Installed<MetadataBootstrap, TracingBootstrap> bootstrap;
    Installed<SportTicker, TracingSport> sport;
    Installed<SupportService, TracingSupport> support;
    Installed<FernConfigService, TracingFernConfig> fernConfig;
    Installed<Panik, TracingPanik> panik;
    // The interface counts as started when the navigator shows its first route.
    const QMetaObject::Connection shown = QObject::connect(&Navigator::instance(), &Navigator::changed, [] {
        if (!trace().contains(u"Oberflaeche"_s))
            trace() << u"Oberflaeche"_s;
    });

    // The update check talks to a loopback stand-in of the maker's server.
    test::HttpTestServer hersteller;
    ASSERT_TRUE(hersteller.start());
    UpdateService update({hersteller.baseUrl(), &scheduler.clock, &scheduler});

    QWidget slot;
    IntroGate gate(&scheduler);
    StartAblauf start({&slot, &scheduler, &scheduler.clock, &gate, &update});
    QCoro::waitFor(start.ausfuehren());
    scheduler.advanceMs(25'000);
    // The group after the intro waits for the TLS backend, which loads on a worker: in a cold process that takes
    // longer than one turn of the event loop.
    (void)QTest::qWaitFor([] { return trace().contains(u"MetadataBootstrap.start"_s); }, 10'000);
    QObject::disconnect(shown);

    EXPECT_EQ(trace(), (QStringList{
                           u"SyncService.pullAndMerge"_s,
                           u"ProfileManager.init"_s,
                           u"ProfileManager.applyProfileLook"_s,
                           u"ScheduledRecordingService.init"_s,
                           u"PrivateLibrary.init"_s,
                           u"StreamQualityCache.init"_s,
                           u"GenreCache.init"_s,
                           u"VpnStore.load"_s,
                           u"VpnService.init"_s,
                           u"CodecInventar.exoPlayerEmpfohlen"_s,
                           u"Oberflaeche"_s,
                           u"PerfProbe.start"_s,
                           u"LeistungsAutomatik.anwenden"_s,
                           u"DeviceProbe.lastExit"_s,
                           u"LeistungsAutomatik.ausAbsturzLernen"_s,
                           u"MemoryJanitor.start"_s,
                           u"Wachhund.start"_s,
                           u"AutoReport.pruefeUndMelde"_s,
                           u"RadioUpkeep.init"_s,
                           u"RadioUpkeep.vielleichtPruefen"_s,
                           u"SportTicker.starten"_s,
                           u"SupportService.checkUnread"_s,
                           u"VpnService.connectAuto"_s,
                           u"SyncService.startPeriodic"_s,
                           u"FernConfigService.start"_s,
                           u"Panik.start"_s,
                           u"MetadataBootstrap.start"_s,
                       }))
        << trace().join(u", "_s).toStdString();
}

TEST(LifecycleTest, AMinimisedWindowIsHiddenThenPausedAndComesBackResumed)
{
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    ThrowingSync sync;
    SyncService::install(&sync);
    QWidget window;
    SyncLifecycleObserver observer;
    observer.beobachte(&window);
    QSignalSpy phases(&observer, &SyncLifecycleObserver::phaseGeaendert);

    window.setWindowState(Qt::WindowMinimized);
    ASSERT_EQ(phases.count(), 2);
    EXPECT_EQ(phases[0][0].value<LebensPhase>(), LebensPhase::hidden);
    EXPECT_EQ(phases[1][0].value<LebensPhase>(), LebensPhase::paused);
    EXPECT_EQ(sync.flushes, 1) << "sync data go up when the window leaves the screen";

    window.setWindowState(Qt::WindowNoState);
    ASSERT_EQ(phases.count(), 4);
    EXPECT_EQ(phases[2][0].value<LebensPhase>(), LebensPhase::inactive);
    EXPECT_EQ(phases[3][0].value<LebensPhase>(), LebensPhase::resumed);
    SyncService::install(nullptr);
}

} // namespace
