#include "features/live/live_player_screen_state.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/metadata/workload_gate.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/quality_variants.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/xtream_client.h"
#include "features/live/adress_probe.h"
#include "features/live/adress_pruefung.h"
#include "features/live/standstill_watch.h"
#include "features/live/variant_wahl.h"
#include "features/live/varianten_index.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"

#include <algorithm>

namespace tolvek {

namespace {

// Seconds with one decimal and a dot, as the log lines write durations.
QString sekunden(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1);
}

QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds)
{
    if (!player)
        co_return false;
    co_await player->setBufferSecs(seconds);
    co_return true;
}

QCoro::Task<> pufferHeben(QPointer<PlayerController> player, int seconds)
{
    co_await pufferSetzen(player, seconds);
}

QCoro::Task<> anhalten(QPointer<PlayerController> player)
{
    if (!player)
        co_return;
    try {
        co_await player->stop();
    } catch (const PlayerZustandsFehler &) {
        // a player without an engine plays nothing
    }
}

QCoro::Task<std::optional<bool>> kontoFragen(Scheduler *scheduler)
{
    const std::optional<bool> antwort = co_await frageAdresse(AppSettings::instance().xtreamConfig(), *scheduler);
    co_return antwort;
}

QString automatikZeile(const QString &grund, const QString &von, const QString &nach, int vorrat)
{
    return QStringLiteral("AUTOMATIK [%1] %2 → %3 (Vorrat %4s)").arg(grund, von, nach).arg(vorrat);
}

QCoro::Task<QList<EpgEntry>> anbieterEpg(qint64 streamId, int limit)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const ProviderResult<QList<EpgEntry>> ergebnis = co_await client.getShortEpg(streamId, limit);
    co_return ergebnis.ok() ? ergebnis.value : QList<EpgEntry>{};
}

// The player goes with its own task: the screen is gone, the engine is released when the player says so.
QCoro::Task<> controllerEntsorgen(std::shared_ptr<PlayerController> controller)
{
    co_await controller->dispose();
}

} // namespace

LivePlayerScreenState::LivePlayerScreenState(QList<LiveChannel> channels, int startIndex,
                                             QList<LiveChannel> allChannels, LivePlayerUmgebung umgebung,
                                             QObject *parent)
    : QObject(parent), m_channels(std::move(channels)), m_allChannels(std::move(allChannels)),
      m_umgebung(std::move(umgebung)), m_clock(m_umgebung.clock ? m_umgebung.clock : &Clock::system()),
      m_scheduler(m_umgebung.scheduler ? m_umgebung.scheduler : &Scheduler::system()),
      m_adressWahl(m_umgebung.adressWahl ? m_umgebung.adressWahl : &AdressWahl::instance()),
      m_index(m_channels.isEmpty() ? 0 : std::clamp(startIndex, 0, int(m_channels.size()) - 1)),
      m_bildUhr(*m_scheduler, this), m_messUhr(*m_scheduler, this), m_ruheUhr(*m_scheduler, this),
      m_upgradeUhr(*m_scheduler, this), m_zapUhr(*m_scheduler, this)
{
    if (!m_umgebung.imHintergrund)
        m_umgebung.imHintergrund = [] { return PlayerRegistry::weg(); };
    if (!m_umgebung.frageAdresse) {
        Scheduler *scheduler = m_scheduler;
        m_umgebung.frageAdresse = [scheduler] { return kontoFragen(scheduler); };
    }
    if (!m_umgebung.kurzEpg)
        m_umgebung.kurzEpg = anbieterEpg;
    if (!m_umgebung.archivAdresse) {
        m_umgebung.archivAdresse = [](qint64 streamId, const QDateTime &start, int minutes) {
            return XtreamClient(AppSettings::instance().xtreamConfig()).timeshiftUrl(streamId, start, minutes);
        };
    }
    m_stalls = StallUrteil(jetztMs());
    m_variantOverride = m_umgebung.startVariante;
    // The handed stream is the start variant's: the player goes on with it.
    if (m_umgebung.uebernahme && m_umgebung.uebernahme->player)
        m_controller = m_umgebung.uebernahme->player;
    m_wache = new StandstillWatch(*m_scheduler, this);
    connect(m_wache, &StandstillWatch::stalled, this,
            [this] { abriss(QStringLiteral("Bild steht seit %1 s").arg(StandstillWatch::kStillMs / 1000)); });
    m_adressPruefung = new AdressPruefung(*m_adressWahl, m_umgebung.frageAdresse, *m_clock, this);
    m_aufnahme = new LiveAufnahme(*m_clock, this);
    m_leisten = new LeistenUhr(*m_scheduler, this);
    connect(m_leisten, &LeistenUhr::geaendert, this, &LivePlayerScreenState::geaendert);
    m_programm = new KurzProgramm(m_umgebung.kurzEpg, *m_clock, this);
    connect(m_programm, &KurzProgramm::geaendert, this, &LivePlayerScreenState::geaendert);
    connect(m_aufnahme, &LiveAufnahme::geaendert, this, &LivePlayerScreenState::geaendert);
    WorkloadGate::instance().playbackStarted();
    // The upgrade timer is armed by every tune, the first one included, once the variants are known.
    startDetached(start());
}

QString LivePlayerScreenState::titel() const
{
    return QStringLiteral("%1 / %2  •  %3").arg(m_index + 1).arg(m_channels.size()).arg(channel().name());
}

void LivePlayerScreenState::zap(int richtung)
{
    const int anzahl = int(m_channels.size());
    if (anzahl <= 1)
        return;
    m_variantOverride.reset();
    m_index = ((m_index + richtung) % anzahl + anzahl) % anzahl;
    // A zap wins over every verdict of the channel left: its clock stops now, not when the new one is tuned.
    oeffnungBeenden();
    emit kanalWechsel();
    emit geaendert();
    m_zapUhr.start(kZapMs, [this] {
        const qint64 id = m_channels.at(m_index).streamId();
        startDetached(ProfileManager::instance().saveLastLiveChannel(id));
        // Before the start has tuned, it tunes the channel shown by then.
        if (m_bereit)
            startDetached(tune());
    });
}

void LivePlayerScreenState::rollen(int winkelY)
{
    if (const std::optional<int> richtung = m_gesten.rad(winkelY, jetztMs()))
        zap(*richtung);
}

void LivePlayerScreenState::wischen(double pixelProSekunde)
{
    if (const std::optional<int> richtung = ZapGesten::wisch(pixelProSekunde))
        zap(*richtung);
}

QCoro::Task<> LivePlayerScreenState::loadEpg()
{
    return m_programm->laden(channel().streamId());
}

LivePlayerScreenState::~LivePlayerScreenState()
{
    WorkloadGate::instance().playbackStopped();
    m_messUhr.cancel();
    if (m_tuner)
        m_tuner->dispose();
    m_bildUhr.cancel();
    m_upgradeUhr.cancel();
    m_ruheUhr.cancel();
    m_leisten->anhalten();
    m_zapUhr.cancel();
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    // A recording started from the player is not the player's: it keeps running.
    if (m_controller)
        startDetached(controllerEntsorgen(std::move(m_controller)));
}

std::optional<qint64> LivePlayerScreenState::fristFuerNeuversuch(int retries)
{
    if (retries >= 2)
        return std::nullopt;
    return 5'000 * (retries + 2);
}

const LiveChannel &LivePlayerScreenState::channel() const
{
    static const LiveChannel keiner;
    if (m_variantOverride)
        return *m_variantOverride;
    return m_channels.isEmpty() ? keiner : m_channels.at(m_index);
}

QString LivePlayerScreenState::baseKey() const
{
    return QualityVariants::baseKey(channel().name());
}

QList<LiveChannel> LivePlayerScreenState::variants() const
{
    return m_variantenIndex ? VariantWahl::ausGruppe(m_variantenIndex->mitSchluessel(baseKey())) : QList<LiveChannel>{};
}

QList<LiveChannel> LivePlayerScreenState::automatikVarianten() const
{
    const QString key = baseKey();
    const VariantAuswahl &auswahl = VariantAuswahl::instance();
    QList<LiveChannel> dabei;
    for (const LiveChannel &v : variants())
        if (auswahl.imAutomatik(key, v.streamId()))
            dabei.append(v);
    return dabei;
}

bool LivePlayerScreenState::automatikAus() const
{
    return automatikVarianten().isEmpty() || !VariantAuswahl::instance().imAutomatik(baseKey(), channel().streamId());
}

std::optional<LiveChannel> LivePlayerScreenState::archiveVariant() const
{
    for (const LiveChannel &v : variants())
        if (v.archive())
            return v;
    return std::nullopt;
}

PlayerController &LivePlayerScreenState::controller()
{
    if (!m_controller) {
        if (m_umgebung.controller) {
            m_controller = m_umgebung.controller();
        } else {
            MediaKitPlayerOptionen optionen;
            optionen.live = true;
            optionen.reliableDecode = AppSettings::instance().safeLiveDecoder;
            m_controller = std::make_unique<MediaKitPlayerController>(optionen);
        }
    }
    return *m_controller;
}

QWidget *LivePlayerScreenState::buildVideo()
{
    return controller().buildVideo(false);
}

BufferTuner &LivePlayerScreenState::tuner()
{
    if (!m_tuner) {
        QPointer<PlayerController> player(&controller());
        auto setter = [player](int seconds) { return pufferSetzen(player, seconds); };
        m_tuner = std::make_unique<BufferTuner>(setter, true, m_clock, m_scheduler);
    }
    return *m_tuner;
}

int LivePlayerScreenState::startBufferSecs()
{
    return controller().bufferSecs();
}

qint64 LivePlayerScreenState::jetztMs() const
{
    return m_clock->monotonicMs();
}

QCoro::Task<> LivePlayerScreenState::start()
{
    QPointer<LivePlayerScreenState> self(this);
    // Subscribed before `init`: a player without an engine says why on its error stream.
    PlayerController *c = &controller();
    m_subscriptions = {
        connect(c, &PlayerController::bufferingChanged, this, &LivePlayerScreenState::onBuffering),
        connect(c, &PlayerController::playingChanged, this, &LivePlayerScreenState::onPlaying),
        connect(c, &PlayerController::liefert, this, &LivePlayerScreenState::bildIstDa),
        connect(c, &PlayerController::error, this, [this](const QString &text) { startDetached(spielerFehler(text)); }),
        connect(c, &PlayerController::completed, this,
                [this](bool ended) {
                    if (!ended)
                        return;
                    // The end of a programme from the archive is no loss of the live stream.
                    if (m_timeshiftStart)
                        startDetached(reconnect());
                    else
                        abriss(QStringLiteral("Ende des Stroms"));
                }),
        connect(c, &PlayerController::positionChanged, m_wache, &StandstillWatch::moved),
    };
    co_await controller().init();
    if (!self)
        co_return;
    const double volume = AppSettings::instance().playerVolume;
    try {
        co_await controller().setVolume(volume);
    } catch (const PlayerZustandsFehler &) {
        co_return; // no engine: nothing plays, and its reason is shown
    }
    if (!self)
        co_return;
    m_playerBereit = true;
    emit playerBereit();
    if (m_channels.isEmpty())
        co_return;

    co_await VariantMemory::instance().init();
    if (!self)
        co_return;
    co_await VariantAuswahl::instance().init();
    if (!self)
        co_return;
    // The index may be built on a worker; the state can be gone when it arrives.
    std::shared_ptr<const VariantenIndex> index = co_await VariantenIndex::fuer(m_allChannels);
    if (!self)
        co_return;
    m_variantenIndex = std::move(index);

    const qint64 good = VariantMemory::instance().goodFor(baseKey());
    if (good > 0 && good != channel().streamId() && !m_umgebung.startVariante) {
        for (const LiveChannel &v : variants()) {
            if (v.streamId() == good) {
                m_variantOverride = v;
                break;
            }
        }
    }
    m_bereit = true;
    emit geaendert();
    if (m_umgebung.uebernahme && m_controller == m_umgebung.uebernahme->player) {
        const QString adresse = m_umgebung.uebernahme->adresse;
        m_umgebung.uebernahme.reset();
        weiterspielen(adresse);
        co_return;
    }
    m_umgebung.uebernahme.reset();
    co_await tune();
}

QCoro::Task<> LivePlayerScreenState::oeffne(QString address)
{
    const QString ziel = m_adressWahl->aufAktuell(address);
    m_currentAddress = ziel;
    const int nr = m_oeffnung.nr;
    QPointer<LivePlayerScreenState> self(this);
    std::optional<QString> fehler;
    bool abgelehnt = false;
    try {
        // A reopening the user did not ask for keeps a pause.
        co_await controller().open(ziel, {}, !m_paused);
    } catch (const PlayerAdressFehler &e) {
        fehler = QString::fromUtf8(e.what());
        abgelehnt = true;
    } catch (const PlayerZustandsFehler &) {
        // Closing the screen ends a running open so; a player without an engine has said why already.
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    if (!self || !fehler || nr != m_oeffnung.nr)
        co_return;
    const QString text = maskiereZugangsdaten(*fehler);
    if (!abgelehnt) {
        co_await spielerFehler(text); // a failed open is the stream's failure like an engine error
        co_return;
    }
    // An address the player refuses stays refused: no retry, and the reason at once.
    m_bildUhr.cancel();
    ++m_oeffnung.uhr;
    m_oeffnung.aktiv = false;
    m_wiederOeffnen = false;
    m_abgerissen = false;
    m_errorText = text;
    emit geaendert();
}

void LivePlayerScreenState::neueOeffnung()
{
    ++m_oeffnung.nr;
    m_oeffnung.aktiv = true;
    m_oeffnung.streamId = channel().streamId();
    m_wiederOeffnen = false;
    m_wache->setOn(false);
    m_ruheUhr.cancel(); // the calm of the stream before; the first picture arms it again
}

void LivePlayerScreenState::oeffnungBeenden()
{
    ++m_oeffnung.nr;
    m_oeffnung.aktiv = false;
    m_bildUhr.cancel();
    ++m_oeffnung.uhr;
    m_ruheUhr.cancel();
    m_wache->setOn(false);
}

bool LivePlayerScreenState::adresseKannNochWechseln() const
{
    return m_belastetSeitMs && m_adressWahl->hatErsatz() && jetztMs() - *m_belastetSeitMs < AdressWahl::kWechselNachMs;
}

void LivePlayerScreenState::bildUhrStellen(qint64 ms)
{
    m_bildUhr.cancel();
    ++m_oeffnung.uhr;
    m_pictureSeen = false;
    m_wache->setOn(false);
    m_clockStartMs = jetztMs();
    emit geaendert(); // the ring of the opening shows
    m_bildUhr.start(ms, [this] {
        if (!m_pictureSeen)
            startDetached(keinBild());
    });
}

void LivePlayerScreenState::armWatchdog()
{
    m_retries = 0;
    const QString modus = AppSettings::instance().bufferAuto ? QStringLiteral(", gelernt") : QStringLiteral(", fest");
    CrashLog::note(
        QStringLiteral("ZAPPEN → %1 (Vorrat %2s%3)").arg(channel().name()).arg(startBufferSecs()).arg(modus));
    bildUhrStellen(kErsteFristMs);
}

void LivePlayerScreenState::startVariante()
{
    const qint64 hand = VariantAuswahl::instance().handWahl(baseKey());
    if (std::optional<LiveChannel> wahl =
            VariantWahl::start(variants(), automatikVarianten(), hand, AppSettings::instance().bundleChannels,
                               m_variantOverride.has_value()))
        m_variantOverride = std::move(wahl);
}

QCoro::Task<> LivePlayerScreenState::tune()
{
    if (m_channels.isEmpty())
        co_return;
    startVariante();
    kanalBeginnen();
    armWatchdog();
    tuner().started();
    const QString name = channel().name();
    const QString address = channel().url();
    const qint64 vorher = jetztMs();
    QPointer<LivePlayerScreenState> self(this);
    co_await oeffne(address);
    if (!self)
        co_return;
    CrashLog::note(QStringLiteral("ZAPP-TEILE open=%1ms — %2").arg(jetztMs() - vorher).arg(name));
}

void LivePlayerScreenState::kanalBeginnen()
{
    emit kanalWechsel();
    showOverlay();
    m_stalls.getunt(jetztMs());
    m_deinterlaceDone = false;
    m_variantLocked = false;
    m_fallbackTried.clear();
    m_einmalAngehoben = false;
    adaptiveUhrStellen();
    m_timeshiftStart.reset();
    m_paused = false;
    m_abgerissen = false;
    neueOeffnung();
    m_lastFallbackMs.reset();
    m_belastetSeitMs.reset();
    m_errorText.reset();
    m_programm->leeren();
    emit geaendert();
    startDetached(loadEpg());
}

void LivePlayerScreenState::weiterspielen(const QString &adresse)
{
    kanalBeginnen();
    m_currentAddress = adresse;
    m_retries = 0;
    m_clockStartMs.reset();
    CrashLog::note(QStringLiteral("ZAPPEN → %1 (weiter aus der Vorschau, Vorrat %2s)")
                       .arg(channel().name())
                       .arg(startBufferSecs()));
    tuner().started();
    // The preview's short buffer gives way to the player's.
    startDetached(pufferHeben(QPointer<PlayerController>(m_controller.get()), startBufferSecs()));
    // The stream delivers already: no clock waits for its picture, and it counts as playing.
    bildIstDa();
    onPlaying(true);
}

void LivePlayerScreenState::zudecken()
{
    // No verdict, reconnect or variant step acts on the stopped stream.
    oeffnungBeenden();
    m_zapUhr.cancel();
    m_abgerissen = false;
    m_wiederOeffnen = false;
    emit geaendert();
    if (m_controller)
        startDetached(anhalten(QPointer<PlayerController>(m_controller.get())));
}

QCoro::Task<> LivePlayerScreenState::aufdecken(std::optional<LiveChannel> kanal)
{
    const auto it = kanal ? std::find_if(m_channels.cbegin(), m_channels.cend(),
                                         [&kanal](const LiveChannel &c) { return c.streamId() == kanal->streamId(); })
                          : m_channels.cend();
    if (it != m_channels.cend() && int(it - m_channels.cbegin()) != m_index) {
        m_index = int(it - m_channels.cbegin());
        m_variantOverride.reset();
        startDetached(ProfileManager::instance().saveLastLiveChannel(it->streamId()));
    }
    if (m_bereit)
        co_await tune();
}

QCoro::Task<bool> LivePlayerScreenState::adresseBelasten(bool istFehler)
{
    const int nr = m_oeffnung.nr;
    QPointer<LivePlayerScreenState> self(this);
    const AdressPruefung::Ergebnis ergebnis =
        co_await m_adressPruefung->belasten(m_currentAddress.value_or(QString()), istFehler, channel().name());
    // A newer opening has its own checks.
    if (!self || nr != m_oeffnung.nr)
        co_return false;
    if (ergebnis.belastet && !m_belastetSeitMs)
        m_belastetSeitMs = jetztMs();
    if (!ergebnis.ersatz)
        co_return false;
    // The caller treats the stream as moved at once; the reopening runs on its own.
    neueOeffnung();
    m_belastetSeitMs.reset();
    startDetached(aufErsatzOeffnen(*ergebnis.ersatz));
    co_return true;
}

QCoro::Task<> LivePlayerScreenState::aufErsatzOeffnen(QString ersatz)
{
    const int nr = m_oeffnung.nr;
    QPointer<LivePlayerScreenState> self(this);
    try {
        co_await controller().stop();
    } catch (...) {
        // A player that cannot stop is opened anew all the same.
    }
    if (!self || nr != m_oeffnung.nr)
        co_return;
    m_wiederOeffnen = true;
    m_errorText.reset();
    emit geaendert();
    bildUhrStellen(kErsteFristMs);
    tuner().started();
    co_await oeffne(ersatz);
}

QCoro::Task<> LivePlayerScreenState::keinBild()
{
    if (m_pictureSeen || !m_oeffnung.aktiv)
        co_return;
    const QString name = channel().name();
    if (m_umgebung.imHintergrund()) {
        // Not a verdict on the stream: the return to the foreground opens it afresh.
        CrashLog::note(QStringLiteral("KEIN BILD — App im Hintergrund, keine Wertung: ") + name);
        co_return;
    }
    const QString dauer = m_clockStartMs ? sekunden(jetztMs() - *m_clockStartMs) : QStringLiteral("?");
    CrashLog::note(QStringLiteral("KEIN BILD nach %1s — %2").arg(dauer, name));

    const int nr = m_oeffnung.nr;
    const int uhr = m_oeffnung.uhr;
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(false);
    if (!self || m_pictureSeen || nr != m_oeffnung.nr || uhr != m_oeffnung.uhr || verschoben)
        co_return;

    if (!m_timeshiftStart && !automatikAus() && automatikVarianten().size() >= 2) {
        co_await failover(true);
        co_return;
    }
    co_await neuVersuchen();
}

QCoro::Task<> LivePlayerScreenState::neuVersuchen()
{
    const QString name = channel().name();
    std::optional<qint64> frist = fristFuerNeuversuch(m_retries);
    if (m_timeshiftStart && m_retries >= 1)
        frist.reset(); // the archive allows one retry
    // Given up only once the address choice had its time to move away from a server that fails.
    // A stream that dropped is tried until the provider is back or the user leaves.
    if (!frist && !m_timeshiftStart && (m_abgerissen || adresseKannNochWechseln()))
        frist = fristFuerNeuversuch(1);
    if (!frist && !m_timeshiftStart) {
        CrashLog::note(QStringLiteral("KEIN BILD — aufgegeben nach %1 Neuversuchen: %2").arg(m_retries).arg(name));
        m_wiederOeffnen = false;
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    }
    if (!frist) {
        CrashLog::note(
            QStringLiteral("KEIN BILD im Archiv — zurueck auf Live nach %1 Neuversuch: %2").arg(m_retries).arg(name));
        co_await failover(true);
        co_return;
    }
    ++m_retries;
    CrashLog::note(
        QStringLiteral("KEIN BILD — Neuversuch %1, wartet %2s: %3").arg(m_retries).arg(*frist / 1000).arg(name));
    bildUhrStellen(*frist);
    tuner().started();
    const QString address = m_timeshiftStart ? m_currentAddress.value_or(channel().url()) : channel().url();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::reconnect()
{
    if (!m_oeffnung.aktiv)
        co_return;
    const int nr = m_oeffnung.nr;
    QPointer<LivePlayerScreenState> self(this);
    if (m_lastReconnectMs && jetztMs() - *m_lastReconnectMs < kReconnectAbstandMs) {
        const SchedulerPause pause{*m_scheduler, kReconnectAbstandMs};
        co_await pause;
        if (!self || nr != m_oeffnung.nr)
            co_return;
    }
    m_lastReconnectMs = jetztMs();
    m_wiederOeffnen = true;
    emit geaendert();
    // The reopened stream is judged like a new one: without a picture the failover's rules take it on.
    m_retries = 0;
    bildUhrStellen(kErsteFristMs);
    tuner().started();
    const QString address = channel().url();
    co_await oeffne(address);
}

void LivePlayerScreenState::abriss(const QString &grund)
{
    if (!m_oeffnung.aktiv)
        return;
    CrashLog::note(QStringLiteral("ABRISS %1 — %2: neuer Versuch").arg(grund, channel().name()));
    m_abgerissen = true;
    m_wache->setOn(false);
    startDetached(reconnect());
}

QCoro::Task<> LivePlayerScreenState::goLive()
{
    m_timeshiftStart.reset();
    m_paused = false;
    m_abgerissen = false;
    neueOeffnung();
    m_belastetSeitMs.reset();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    tuner().started();
    const QString address = channel().url();
    QPointer<LivePlayerScreenState> self(this);
    co_await oeffne(address);
    if (self)
        showOverlay();
}

QCoro::Task<> LivePlayerScreenState::openTimeshift(QDateTime start, int minutes, qint64 streamId)
{
    m_timeshiftStart = start;
    m_paused = false;
    m_abgerissen = false;
    neueOeffnung();
    m_belastetSeitMs.reset();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    const QString address = m_umgebung.archivAdresse(streamId, start, minutes);
    tuner().started();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::togglePause()
{
    showOverlay();
    QPointer<LivePlayerScreenState> self(this);
    if (!m_paused) {
        co_await controller().pause();
        if (!self)
            co_return;
        m_pauseZeit = m_clock->now();
        m_paused = true;
        m_wache->setOn(false);
        emit geaendert();
        co_return;
    }
    const std::optional<LiveChannel> archiv = archiveVariant();
    if (m_timeshiftStart || !archiv || !m_pauseZeit) {
        co_await controller().play();
        if (!self)
            co_return;
        m_paused = false;
        m_wache->setOn(m_pictureSeen && !m_timeshiftStart);
        emit geaendert();
        co_return;
    }
    const QDateTime ab = *m_pauseZeit;
    const int minuten = int(ab.secsTo(m_clock->now()) / 60) + kPauseArchivMin;
    co_await openTimeshift(ab, minuten, archiv->streamId());
}

int LivePlayerScreenState::neustartMinuten(const EpgEntry &eintrag)
{
    const qint64 m = eintrag.start.secsTo(eintrag.end) / 60;
    return m > 0 ? int(m) + kNeustartZugabeMin : kPauseArchivMin;
}

QCoro::Task<> LivePlayerScreenState::failover(bool ausUrteil)
{
    // A no-picture verdict and an engine error of the same opening make one fallback.
    if (m_lastFallbackMs && jetztMs() - *m_lastFallbackMs < kFallbackAbstandMs)
        co_return;
    m_lastFallbackMs = jetztMs();
    if (m_timeshiftStart) {
        co_await goLive();
        co_return;
    }
    if (automatikAus()) {
        CrashLog::note(QStringLiteral("AUTOMATIK [aus — kein Wechsel] %1: neuer Versuch auf derselben Stufe")
                           .arg(channel().name()));
        co_await nichtsMehr();
        co_return;
    }
    const QList<LiveChannel> automatisch = automatikVarianten();
    if (automatisch.size() < 2) {
        co_await nichtsMehr();
        co_return;
    }
    m_fallbackTried.insert(channel().streamId());
    const std::optional<LiveChannel> naechste = VariantWahl::ausweichen(automatisch, m_fallbackTried);
    if (!naechste) {
        m_fallbackTried.clear();
        if ((ausUrteil && adresseKannNochWechseln()) || m_abgerissen) {
            co_await neuVersuchen();
            co_return;
        }
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    }
    const LiveChannel variante = *naechste;
    m_variantLocked = true;
    CrashLog::note(
        QStringLiteral("AUTOMATIK [Ausweichen — kein Bild nach 5 s] %1 → %2").arg(channel().name(), variante.name()));
    m_errorText.reset();
    co_await openVariant(variante);
}

QCoro::Task<> LivePlayerScreenState::nichtsMehr()
{
    // A running clock's verdict decides; otherwise the stream is retried as without a picture, each verdict
    // charging its server, until the address choice moves it or the waits run out.
    if (m_bildUhr.isActive())
        co_return;
    co_await neuVersuchen();
}

QCoro::Task<> LivePlayerScreenState::openVariant(LiveChannel variant)
{
    m_variantOverride = variant;
    neueOeffnung();
    emit geaendert();
    m_stalls.varianteGeoeffnet(jetztMs());
    m_deinterlaceDone = false;
    armWatchdog();
    tuner().started();
    co_await oeffne(variant.url());
}

QCoro::Task<> LivePlayerScreenState::switchVariant(LiveChannel variant, QString grund)
{
    if (variant.streamId() == channel().streamId())
        co_return;
    CrashLog::note(automatikZeile(grund, channel().name(), variant.name(), startBufferSecs()));
    m_errorText.reset();
    emit geaendert();
    co_await openVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::waehleVonHand(QString key, LiveChannel variant)
{
    startDetached(VariantAuswahl::instance().merkeHandWahl(key, variant.streamId()));
    // A pick for a channel zapped away from changes only what that channel remembers.
    if (key != baseKey())
        co_return;
    m_variantLocked = true;
    co_await switchVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::setzeAutomatik(QString key, LiveChannel variant, bool ticked)
{
    QPointer<LivePlayerScreenState> self(this);
    co_await VariantAuswahl::instance().setzen(key, variant.streamId(), ticked);
    CrashLog::note(QStringLiteral("AUTOMATIK-AUSWAHL %1: %2")
                       .arg(variant.name(), ticked ? QStringLiteral("dabei") : QStringLiteral("raus")));
    if (self)
        emit geaendert();
}

void LivePlayerScreenState::adaptiveUhrStellen()
{
    m_upgradeUhr.cancel();
    if (variants().size() <= 1)
        return;
    m_upgradeUhr.start(kUpgradeTaktMs, [this] {
        adaptiveUhrStellen();
        maybeUpgrade();
    });
}

void LivePlayerScreenState::maybeUpgrade()
{
    // A paused channel stays paused: an upgrade would open the new variant playing.
    if (!m_oeffnung.aktiv || m_paused || m_timeshiftStart || m_variantLocked || automatikAus() ||
        !AppSettings::instance().bundleChannels)
        return;
    const qint64 jetzt = jetztMs();
    if (!m_stalls.upgradeErlaubt(jetzt))
        return;
    const QList<LiveChannel> automatisch = automatikVarianten();
    if (automatisch.size() < 2)
        return;
    const std::optional<LiveChannel> hoeher = VariantWahl::hoch(automatisch, channel());
    if (!hoeher)
        return;
    m_stalls.upgradeGemacht(jetzt);
    startDetached(switchVariant(*hoeher, QStringLiteral("hoch — 4 Minuten ohne Aussetzer")));
}

void LivePlayerScreenState::didChangeAppLifecycleState(LebensPhase phase)
{
    switch (phase) {
    case LebensPhase::resumed:
        if (m_wentAway && !m_channels.isEmpty()) {
            m_wentAway = false;
            startDetached(goLive());
        }
        break;
    case LebensPhase::inactive:
        break;
    default:
        if (PlayerRegistry::istWeg(phase)) {
            m_wentAway = true;
            m_wache->setOn(false); // the registry stops the stream; the return opens it afresh
        }
        break;
    }
}

void LivePlayerScreenState::bildIstDa()
{
    // Between a zap and its tune the stream is the old channel's.
    if (!m_oeffnung.aktiv)
        return;
    if (m_wiederOeffnen || m_abgerissen) { // the reopened stream delivers, whether or not the engine buffered
        m_wiederOeffnen = false;
        m_abgerissen = false;
        emit geaendert();
    }
    if (m_pictureSeen)
        return;
    if (m_clockStartMs)
        CrashLog::note(
            QStringLiteral("ERSTES BILD nach %1s — %2").arg(sekunden(jetztMs() - *m_clockStartMs), channel().name()));
    m_pictureSeen = true;
    m_wache->setOn(!m_paused && !m_timeshiftStart);
    m_retries = 0;
    m_bildUhr.cancel();
    m_fallbackTried.clear();
    armCalmTimer();
    m_errorText.reset();
    emit geaendert(); // the ring of the opening goes
}

void LivePlayerScreenState::armCalmTimer()
{
    m_ruheUhr.start(kRuheMs, [this] {
        if (m_timeshiftStart)
            return;
        m_stallTried.clear();
        m_stalls.ruhig();
        startDetached(VariantMemory::instance().remember(baseKey(), channel().streamId()));
    });
}

void LivePlayerScreenState::onPlaying(bool playing)
{
    if (playing != m_playing) {
        m_playing = playing;
        emit geaendert();
    }
    if (!playing || !m_oeffnung.aktiv)
        return;
    startDetached(applyDeinterlace());
    scheduleMeasure();
    if (m_pictureSeen)
        armCalmTimer();
}

void LivePlayerScreenState::onBuffering(bool buffering)
{
    if (buffering && m_oeffnung.aktiv) {
        if (controller().pictureIsBottleneck()) {
            CrashLog::note(QStringLiteral("PUFFER nicht erhoeht — Engpass ist das Bild, nicht die Leitung (Vorrat %1s)")
                               .arg(startBufferSecs()));
        } else if (variants().size() >= 2) {
            tuner().stalled();
        } else if (!m_einmalAngehoben) {
            // Without another variant to step to, one larger buffer is all there is.
            m_einmalAngehoben = true;
            const int sekunden = std::max(startBufferSecs(), kEinmalPufferSecs);
            CrashLog::note(
                QStringLiteral("PUFFER einmalig auf %1s (eine Stufe, keine weitere Regelung)").arg(sekunden));
            startDetached(pufferHeben(QPointer<PlayerController>(&controller()), sekunden));
        }
    }
    m_buffering = buffering;
    if (!buffering)
        m_wiederOeffnen = false;
    emit geaendert();
    if (buffering && m_oeffnung.aktiv) {
        m_ruheUhr.cancel();
        onBufferEvent();
    }
}

void LivePlayerScreenState::onBufferEvent()
{
    if (m_timeshiftStart)
        return;
    const bool pufferWaechst = AppSettings::instance().bufferAuto && tuner().hasRoom();
    switch (m_stalls.stall(jetztMs(), pufferWaechst)) {
    case StallUrteil::Folge::nichts:
        return;
    case StallUrteil::Folge::runter:
        m_deinterlaceDone = false;
        break;
    case StallUrteil::Folge::runterNachUpgrade:
        break;
    }
    tryOtherVariant();
}

void LivePlayerScreenState::tryOtherVariant()
{
    if (automatikAus())
        return;
    const QList<LiveChannel> automatisch = automatikVarianten();
    if (automatisch.size() < 2)
        return;
    m_stallTried.insert(channel().streamId());
    const std::optional<LiveChannel> wahl = VariantWahl::runter(automatisch, channel(), m_stallTried);
    if (!wahl) {
        startDetached(VariantMemory::instance().forget(baseKey()));
        return;
    }
    startDetached(switchVariant(*wahl, QStringLiteral("runter — es ruckelte trotz mehr Vorrat")));
}

void LivePlayerScreenState::scheduleMeasure()
{
    m_messUhr.start(kMessungMs, [this] { startDetached(measureNow()); });
}

QCoro::Task<> LivePlayerScreenState::measureNow()
{
    if (!m_oeffnung.aktiv)
        co_return;
    QPointer<LivePlayerScreenState> self(this);
    const int nr = m_oeffnung.nr;
    const qint64 id = m_oeffnung.streamId;
    const std::optional<VideoInfo> info = co_await controller().videoInfo();
    // A zap or a switch of variant or address came first: the answer may be another stream's.
    if (!self || !info || nr != m_oeffnung.nr)
        co_return;
    m_adressWahl->stromLaeuft(m_currentAddress.value_or(QString()));
    const std::optional<bool> interlaced = co_await controller().isInterlaced();
    if (!self || nr != m_oeffnung.nr)
        co_return;
    const StreamQuality quality{info->width, info->height, info->kbps, interlaced, m_clock->nowMs()};
    co_await StreamQualityCache::instance().record(id, quality);
    if (self)
        emit geaendert();
}

QCoro::Task<> LivePlayerScreenState::applyDeinterlace()
{
    if (m_deinterlaceDone)
        co_return;
    m_deinterlaceDone = true;
    const int nr = m_oeffnung.nr;
    QPointer<LivePlayerScreenState> self(this);
    for (int runde = 0; runde < kDeinterlaceRunden; ++runde) {
        const SchedulerPause pause{*m_scheduler, kDeinterlaceRundeMs};
        co_await pause;
        if (!self || nr != m_oeffnung.nr)
            co_return;
        const std::optional<bool> antwort = co_await controller().isInterlaced();
        if (!self || nr != m_oeffnung.nr)
            co_return;
        if (antwort) {
            co_await controller().setDeinterlace(*antwort);
            co_return;
        }
    }
}

QString LivePlayerScreenState::spielerFehlerText(const MessageTexts &t, const QString &engineFehler)
{
    switch (playerFehlerArt(engineFehler)) {
    case PlayerFehlerArt::hevcOhneGpu:
        return t.playerHevcOhneGpu();
    case PlayerFehlerArt::keineVerbindung:
        return t.liveErrorNoConnection();
    case PlayerFehlerArt::abgelehnt:
        return t.liveErrorRefused();
    case PlayerFehlerArt::nichtGefunden:
        return t.liveErrorNotFound();
    case PlayerFehlerArt::nichtAbspielbar:
        break;
    }
    return t.liveErrorNotPlayable();
}

QCoro::Task<> LivePlayerScreenState::spielerFehler(QString text)
{
    if (!m_oeffnung.aktiv) {
        // Before the first opening only the player itself fails: it has no engine. Between a zap and its tune
        // the error is the old channel's.
        if (!m_bereit) {
            m_errorText = text;
            emit geaendert();
        }
        co_return;
    }
    const int nr = m_oeffnung.nr;
    const int uhr = m_oeffnung.uhr;
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(true);
    if (!self || nr != m_oeffnung.nr || uhr != m_oeffnung.uhr || verschoben)
        co_return;
    m_wiederOeffnen = false;
    if (!istSchwarzbild(text)) {
        // The engine's own line is for the log; the user reads what kind of failure it was. While a dropped stream
        // is reopened its line says what goes on; the engine's errors are its symptoms.
        CrashLog::note(QStringLiteral("PLAYER FEHLER — %1: %2").arg(channel().name(), text));
        if (!m_abgerissen)
            m_errorText = spielerFehlerText(AppTexte::texte(), text);
    }
    emit geaendert();
    co_await failover(false);
}

QCoro::Task<LivePlayerScreenState::Neustart> LivePlayerScreenState::restartProgramme()
{
    const std::optional<LiveChannel> archiv = archiveVariant();
    if (!archiv)
        co_return Neustart{Neustart::keinArchiv, {}};
    const std::optional<EpgEntry> eintrag = laufenderEintrag();
    if (!eintrag)
        co_return Neustart{Neustart::keineSendung, {}};
    co_await openTimeshift(eintrag->start, neustartMinuten(*eintrag), archiv->streamId());
    co_return Neustart{Neustart::gestartet, eintrag->title};
}

} // namespace tolvek
