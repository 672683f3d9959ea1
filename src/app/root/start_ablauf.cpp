#include "root/start_ablauf.h"

#include "core/bilder/bild_cache.h"
#include "core/bilder/plakat.h"
#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/config/fremde_lizenzen.h"
#include "core/config/geheimfach.h"
#include "core/config/locale_controller.h"
#include "core/diagnostics/auto_report.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/perf_probe.h"
#include "core/diagnostics/wachhund.h"
#include "core/epg/epg_vorrat.h"
#include "core/library/private_library.h"
#include "core/metadata/anbieter_zaehler.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/metadata_bootstrap.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/net/tls_vorladen.h"
#include "core/notifications/local_notifications.h"
#include "core/panic/panik.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/radio_upkeep.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/source/ard_source.h"
#include "core/source/m3u_catalog_source.h"
#include "core/source/stalker_source.h"
#include "core/sport/sport_ticker.h"
#include "core/support/briefkasten.h"
#include "core/support/fern_config_service.h"
#include "core/support/remote_service.h"
#include "core/support/support_laufschrift.h"
#include "core/support/support_service.h"
#include "core/sync/sync_identity.h"
#include "core/sync/sync_service.h"
#include "core/update/update_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"
#include "core/utils/tv_detector.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "core/xtream/account_status.h"
#include "core/xtream/release_date_cache.h"
#include "features/settings/device_folder_picker.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_ziele.h"
#include "features/shared/erstes_bild.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/load_error.h"
#include "features/shared/tv_focus_registry.h"
#include "features/startup/intro_gate.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/setup_screen.h"
#include "features/support/fern_freigabe_dialog.h"
#include "host/start_stamps.h"
#include "root/iptv_app.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QCoro/QCoroFuture>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The installation's language as the settings hold it; no operation of the settings store changes it, so a
// choice made here lives in memory until the next save.
class SettingsLanguageChoice final : public LanguageChoiceStore
{
public:
    QString storedLanguage() const override { return AppSettings::instance().appLanguage; }
    void storeLanguage(const QString &code) override { AppSettings::instance().appLanguage = code; }
};

void zoneFehler(const QString &text)
{
    CrashLog::write(QStringLiteral("Zone"), text, CrashLog::aktuellerStapel());
}

QCoro::Task<> exoEmpfehlungUebernehmen()
{
    if (const std::optional<bool> empfohlen = co_await CodecInventar::instance().exoPlayerEmpfohlen())
        co_await AppSettings::instance().setzeExoPlayerFilmeAusErkennung(*empfohlen);
}

QCoro::Task<> ausAbsturzLernen()
{
    std::optional<QVariantMap> exit = co_await DeviceProbe::instance().lastExit();
    co_await LeistungsAutomatik::instance().ausAbsturzLernen(std::move(exit));
}

QCoro::Task<> radioPflegen()
{
    co_await RadioUpkeep::instance().init();
    co_await RadioUpkeep::instance().vielleichtPruefen();
}

QCoro::Task<> updatePruefen(QPointer<UpdateService> update)
{
    if (update)
        co_await update->check();
}

// How long the work after the intro waits for the first screen to be drawn.
constexpr qint64 kErstesBildGrenzeMs = 1000;

QCoro::Task<> nachDemIntro(IntroGate *gate, QPointer<UpdateService> update, QPointer<QWidget> fenster,
                           Scheduler &scheduler)
{
    // The update check's first request sets up the network stack on this thread: not before the first picture.
    ErstesBild erstesBild(fenster, scheduler, kErstesBildGrenzeMs);
    co_await gate->done();
    co_await erstesBild.warten();
    // The requests below find the TLS backend loaded on a worker, not loaded by the first of them on this thread.
    const QFuture<void> tls = tlsImHintergrundLaden();
    co_await tls;
    startDetached(MetadataBootstrap::instance().start());
    startDetached(BildSpeicher::instance().aufraeumen());
    startDetached(EpgVorrat::instance().bereit());
    startDetached(updatePruefen(update));
}

// A new installation loads the TLS backend once its first screen is drawn (see the step "TLS").
QCoro::Task<> tlsNachDemErstenBild(QPointer<QWidget> fenster, Scheduler &scheduler)
{
    ErstesBild erstesBild(fenster, scheduler, kErstesBildGrenzeMs);
    co_await erstesBild.warten();
    tlsImHintergrundLaden();
}

// A first start on a television box switches to remote-control operation; a stored choice is never overruled.
QCoro::Task<> tvErkennen()
{
    const std::optional<bool> tv = co_await isAndroidTv();
    AppSettings &settings = AppSettings::instance();
    if (tv == true && !settings.tvMode) {
        settings.tvMode = true;
        startDetached([]() -> QCoro::Task<> { co_await AppSettings::instance().saveTvErkannt(); }());
    }
}

// The pull runs to its end; a failure after the first screen is logged as one before it.
QCoro::Task<bool> abgleichen()
{
    try {
        co_await SyncService::instance().pullAndMerge();
    } catch (const std::exception &e) {
        zoneFehler(QStringLiteral("SyncService.pullAndMerge: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        zoneFehler(QStringLiteral("SyncService.pullAndMerge: unbekannte Ausnahme"));
    }
    co_return true;
}

// Data from other devices should be in place before the profiles load, but a maker's server that does not answer
// or a key ring that waits for its unlock prompt must not keep the user from the first screen: after a short
// bound the pull goes on behind it and merges when it ends.
QCoro::Task<> abgleichVorDemStart(Scheduler &scheduler)
{
    const std::optional<bool> fertig = co_await mitFrist(scheduler, StartAblauf::kAbgleichVorStartMs, abgleichen());
    if (!fertig)
        CrashLog::note(QStringLiteral("ABGLEICH: laeuft nach dem Start weiter"));
}

// The host's content slot lays out what the application puts in it edge to edge.
QLayout *inhaltsLayout(QWidget *inhalt)
{
    QLayout *layout = inhalt->layout() ? inhalt->layout() : new QVBoxLayout(inhalt);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QCoro::Task<> fernConfigRunde()
{
    co_await FernConfigService::instance().runde();
}

} // namespace

StartAblauf::StartAblauf(Umgebung umgebung) : m_umgebung(umgebung)
{
    if (!m_umgebung.scheduler)
        m_umgebung.scheduler = &Scheduler::system();
    if (!m_umgebung.introGate)
        m_umgebung.introGate = &IntroGate::instance();
    if (!m_umgebung.update)
        m_umgebung.update = &UpdateService::instance();
}

StartAblauf::~StartAblauf() = default;

IptvApp *StartAblauf::app() const
{
    return m_app;
}

SyncLifecycleObserver *StartAblauf::lebenslauf() const
{
    return m_lebenslauf;
}

void StartAblauf::schritt(const char *name, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        zoneFehler(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        zoneFehler(QString::fromLatin1(name) + QStringLiteral(": unbekannte Ausnahme"));
    }
}

QCoro::Task<> StartAblauf::schrittAbwarten(const char *name, std::function<QCoro::Task<>()> fn)
{
    try {
        co_await fn();
    } catch (const std::exception &e) {
        zoneFehler(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        zoneFehler(QString::fromLatin1(name) + QStringLiteral(": unbekannte Ausnahme"));
    }
}

void StartAblauf::ungelesenPeriodisch()
{
    m_umgebung.scheduler->nachMs(kUngelesenPruefungMs, m_app, [this] {
        startDetached(SupportService::instance().checkUnread());
        ungelesenPeriodisch();
    });
}

QCoro::Task<> StartAblauf::ausfuehren()
{
    // The window appears at once, painted in the theme's dark background, never as an empty grey frame: the user
    // sees the program start while the steps below read their files, and the first screen takes the background's
    // place once it is built. The profiles' accents are not known yet; every accent's background is this dark.
    schritt("Fenster", [this] {
        QWidget *inhalt = m_umgebung.inhalt;
        if (!inhalt)
            return;
        m_hintergrund = new QWidget(inhalt);
        m_hintergrund->setObjectName(QStringLiteral("StartHintergrund"));
        QPalette farben;
        farben.setColor(QPalette::Window, AppAccent().background());
        m_hintergrund->setPalette(farben);
        m_hintergrund->setAutoFillBackground(true);
        inhaltsLayout(inhalt)->addWidget(m_hintergrund);
        inhalt->window()->show();
    });
    schritt("Lizenzen", [] { fremdeLizenzenAnmelden(); });
    schritt("BildCache",
            [] { BildCache::instance().setLimits(BildCache::kStandardBytes, BildCache::kStandardBilder); });
    co_await schrittAbwarten("CrashLog.init", [] { return CrashLog::init(); });
    schritt("Fokus-Protokoll", [] { TvFocusRegistry::setMelder([](const QString &text) { CrashLog::note(text); }); });
    co_await schrittAbwarten("LocalNotifications.init", [] { return LocalNotifications::instance().init(); });
    co_await schrittAbwarten("Branding.load", [] { return Branding::instance().load(); });
    schritt("Markenname", [] { AppSettings::instance().setMarkenName(Branding::instance().appName); });
    schritt("Quellen", [] {
        M3uCatalogSource::anmelden();
        StalkerSource::anmelden();
        ArdSource::anmelden();
    });
    // Every file that keeps sealed values belongs in this check.
    schritt("Siegelpruefung", [] {
        Geheimfach::instance().setSealedValuesCheck([] {
            const QString dir = AppPaths::supportDir() + QLatin1Char('/');
            return Geheimfach::fileHoldsSealedValue(dir + AppSettings::kFileName) ||
                   Geheimfach::fileHoldsSealedValue(dir + ScheduledRecordingService::kFileName);
        });
    });
    co_await schrittAbwarten("AppSettings.load", [] { return AppSettings::instance().load(); });
    runner::startStamp("settings");
    schritt("LocaleController.load", [] {
        LocaleController::instance().setChoiceStore(std::make_unique<SettingsLanguageChoice>());
        LocaleController::instance().load();
    });
    // Requests before the first screen (the sync pull, the services a configured installation starts with it) need
    // the TLS backend: it loads on a worker beside the start. A new installation makes none, and the backend's load
    // beside the start would delay its first picture (it shares the dynamic loader and the address space with the
    // start's own work): it loads once the first screen is drawn.
    schritt("TLS", [] {
        const AppSettings &settings = AppSettings::instance();
        if (settings.isConfigured() || SyncIdentity(settings).enabled())
            tlsImHintergrundLaden();
    });
    co_await schrittAbwarten("Markenvorgaben",
                             [] { return applyBrandingDefaults(Branding::instance(), AppSettings::instance()); });
    if (!AppSettings::instance().tvModeGesetzt)
        co_await schrittAbwarten("TV-Erkennung", [] { return tvErkennen(); });
    co_await schrittAbwarten("SyncService.pullAndMerge", [this] { return abgleichVorDemStart(*m_umgebung.scheduler); });
    co_await schrittAbwarten("ProfileManager.init", [] { return ProfileManager::instance().init(); });
    runner::startStamp("profiles");
    schritt("ProfileManager.applyProfileLook", [] { ProfileManager::instance().applyProfileLook(); });
    co_await schrittAbwarten("ScheduledRecordingService.init",
                             [] { return ScheduledRecordingService::instance().init(); });
    co_await schrittAbwarten("PrivateLibrary.init", [] { return PrivateLibrary::instance().init(); });
    co_await schrittAbwarten("StreamQualityCache.init", [] { return StreamQualityCache::instance().init(); });
    co_await schrittAbwarten("GenreCache.init", [] { return GenreCache::instance().init(); });
    schritt("ReleaseDateCache", [] { ReleaseDateSink::install(ReleaseDateCache::shared()); });
    schritt("AnbieterZaehler", [] { ProviderRequestGate::install(AnbieterZaehler::shared()); });
    co_await schrittAbwarten("VpnStore.load", [] { return VpnStore::instance().load(); });
    co_await schrittAbwarten("VpnService.init", [] { return VpnService::instance().init(); });
    schritt("Sprachwechsel", [] { beobachteSprachwechsel(); });
    schritt("CodecInventar", [] { startDetached(exoEmpfehlungUebernehmen()); });
    schritt("Ordnerwahl", [] { DeviceFolderPicker::einsetzen(); });
    schritt("Fehlerseite", [] {
        FehlerAnsicht::einsetzen([] {
            if (!Navigator::instance().exists())
                return;
            Navigator::instance().popToFirst();
            Navigator::instance().push([](QWidget *parent) { return new SettingsScreen({}, parent); });
        });
        // The account details are changed on the access page of the settings, over the screen that failed.
        LoadError::zugangEinsetzen([] {
            if (Navigator::instance().exists())
                Navigator::instance().push(settingsZielRoute(SettingsZiel::zugangsdaten, {}));
        });
    });

    schritt("Oberflaeche", [this] {
        m_app = new IptvApp(m_umgebung.inhalt, m_umgebung.scheduler, m_umgebung.clock);
        if (QWidget *inhalt = m_umgebung.inhalt)
            inhaltsLayout(inhalt)->addWidget(m_app);
        delete m_hintergrund.data();
    });
    runner::startStamp("interface");

    schritt("TLS nach dem ersten Bild",
            [this] { startDetached(tlsNachDemErstenBild(m_umgebung.inhalt, *m_umgebung.scheduler)); });
    schritt("PerfProbe", [] { PerfProbe::instance().start(); });
    schritt("LeistungsAutomatik", [] { LeistungsAutomatik::instance().anwenden(); });
    schritt("DeviceProbe", [] { startDetached(ausAbsturzLernen()); });
    schritt("MemoryJanitor", [] { MemoryJanitor::instance().start(); });
    schritt("PlayerRegistry", [] { PlayerRegistry::start(); });
    schritt("Wachhund", [this] {
        if (CrashLog::path().isEmpty())
            return;
        Wachhund::instance().start(&CrashLog::appendLines);
        Wachhund::instance().beobachte(m_umgebung.inhalt ? m_umgebung.inhalt->window() : m_app.data());
    });
    schritt("AutoReport", [] { startDetached(AutoReport::instance().pruefeUndMelde()); });
    schritt("RadioUpkeep", [] { startDetached(radioPflegen()); });
    schritt("IntroGate", [this] {
        startDetached(nachDemIntro(m_umgebung.introGate, m_umgebung.update, m_umgebung.inhalt, *m_umgebung.scheduler));
    });
    schritt("UpdateService.startPeriodic", [this] { m_umgebung.update->startPeriodic(); });
    schritt("SportTicker", [] {
        SportTicker::instance().setAusgabe(
            [](const QString &text) { return SupportLaufschrift::instance().zeigen(text); });
        SportTicker::instance().starten();
    });
    schritt("SupportService.checkUnread", [] { startDetached(SupportService::instance().checkUnread()); });
    schritt("SupportService.reportExpiry", [this] {
        QObject::connect(&AccountStatus::instance().account, &ObservableSignal::changed, m_app, [] {
            const std::optional<XtreamAccount> &konto = AccountStatus::instance().account.value();
            startDetached(SupportService::instance().reportExpiry(konto ? konto->expiresAt : std::nullopt));
        });
    });
    schritt("VPN", [] {
        if (VpnStore::instance().enabled() && VpnStore::instance().autoConnect())
            startDetached(VpnService::instance().connectAuto());
    });
    schritt("SyncService.startPeriodic", [] { SyncService::instance().startPeriodic(); });
    schritt("PlayerRegistry.ohneTon", [this] {
        // Once per player: a machine without a sound device plays every stream on, silent, and says so.
        QObject::connect(&PlayerRegistry::instance(), &PlayerRegistry::ohneTon, m_app, [] {
            if (Messenger::instance().exists())
                Messenger::instance().zeigen(AppTexte::texte().playerNoSound());
        });
    });
    schritt("PlayerRegistry.beiFilmStopp", [] {
        // Progress held back while a film played goes up once no film plays any more.
        PlayerRegistry::setBeiFilmStopp([](const QString &) { startDetached(SyncService::instance().flush()); });
    });
    schritt("FernConfigService.start", [] { FernConfigService::instance().start(); });
    schritt("Briefkasten", [] {
        Briefkasten::instance().setBeiFernConfig([] { startDetached(fernConfigRunde()); });
        Briefkasten::instance().setBeiChat([] { startDetached(SupportService::instance().checkUnread()); });
    });
    schritt("FernConfig-Rueckrufe", [] {
        FernConfigService::instance().setBeiFrischKonfiguriert([]() -> QCoro::Task<> {
            if (Navigator::instance().exists())
                Navigator::instance().replaceAll([](QWidget *parent) { return new ProfilePickerScreen(parent); });
            co_return;
        });
        FernConfigService::instance().setBeiMeldung([](const QString &text) {
            if (Messenger::instance().exists())
                Messenger::instance().zeigen(text);
        });
    });
    schritt("Fernhilfe", [this] {
        // A command of remote help that would send the access data elsewhere asks the user over any screen.
        new FernFreigabeFrage(RemoteService::instance(), [app = m_app] { return static_cast<QWidget *>(app.data()); },
                              m_app);
        RemoteService::instance().setBeiMeldung([](const QString &text) {
            if (Messenger::instance().exists())
                Messenger::instance().zeigen(text);
        });
    });
    schritt("Panik", [] {
        Panik::instance().start();
        Panik::instance().setNachLoeschen([]() -> QCoro::Task<> {
            if (Navigator::instance().exists())
                Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); });
            co_return;
        });
    });
    schritt("Lebenslauf", [this] {
        // Beside the interface, not inside it: at the end it takes the interface down before it notes the end.
        m_lebenslauf = new SyncLifecycleObserver(m_umgebung.clock, m_umgebung.inhalt);
        m_lebenslauf->setAbbau([app = m_app] { delete app.data(); });
        QObject::connect(m_lebenslauf, &SyncLifecycleObserver::phaseGeaendert, &PlayerRegistry::instance(),
                         &PlayerRegistry::didChangeAppLifecycleState);
        QObject::connect(m_lebenslauf, &SyncLifecycleObserver::phaseGeaendert, &MemoryJanitor::instance(),
                         &MemoryJanitor::didChangeAppLifecycleState);
        QObject::connect(
            m_lebenslauf, &SyncLifecycleObserver::phaseGeaendert, &Wachhund::instance(), [](LebensPhase phase) {
                Wachhund::instance().setImHintergrund(phase == LebensPhase::hidden || phase == LebensPhase::paused ||
                                                      phase == LebensPhase::detached);
            });
        m_lebenslauf->beobachte(m_umgebung.inhalt ? m_umgebung.inhalt->window() : m_app.data());
    });
    schritt("Ungelesen-Zeitgeber", [this] { ungelesenPeriodisch(); });
}

} // namespace tolvek
