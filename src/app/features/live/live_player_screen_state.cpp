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
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "player/media_kit_player_controller.h"

#include <QPointer>
#include <algorithm>

namespace tolvek {

namespace {

// Seconds with one decimal and a dot, as the log lines write durations.
QString sekunden(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1);
}

QCoro::Task<bool> keineAdressPruefung(bool)
{
    co_return false;
}

QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds)
{
    if (!player)
        co_return false;
    co_await player->setBufferSecs(seconds);
    co_return true;
}

// The player goes with its own task: the screen is gone, the engine is released when the player says so.
QCoro::Task<> entsorgen(std::unique_ptr<PlayerController> controller)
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
      m_bildUhr(*m_scheduler, this), m_messUhr(*m_scheduler, this), m_ruheUhr(*m_scheduler, this)
{
    if (!m_umgebung.imHintergrund)
        m_umgebung.imHintergrund = [] { return PlayerRegistry::weg(); };
    if (!m_umgebung.adresseBelasten)
        m_umgebung.adresseBelasten = keineAdressPruefung;
    WorkloadGate::instance().playbackStarted();
    startDetached(start());
}

LivePlayerScreenState::~LivePlayerScreenState()
{
    WorkloadGate::instance().playbackStopped();
    m_messUhr.cancel();
    if (m_tuner)
        m_tuner->dispose();
    m_bildUhr.cancel();
    m_ruheUhr.cancel();
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    // A recording started from the player is not the player's: it keeps running.
    if (m_controller)
        startDetached(entsorgen(std::move(m_controller)));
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
    if (m_allKeys.size() != m_allChannels.size()) {
        m_allKeys.clear();
        m_allKeys.reserve(m_allChannels.size());
        for (const LiveChannel &c : m_allChannels)
            m_allKeys.append(QualityVariants::baseKey(c.name()));
    }
    const QString key = baseKey();
    QList<LiveChannel> passend;
    for (qsizetype i = 0; i < m_allChannels.size(); ++i)
        if (m_allKeys.at(i) == key)
            passend.append(m_allChannels.at(i));
    const QList<ChannelBundle> gruppen = QualityVariants::bundle(passend);
    return gruppen.isEmpty() ? passend : gruppen.first().variants;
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
    co_await controller().init();
    if (!self)
        co_return;
    const double volume = AppSettings::instance().playerVolume;
    co_await controller().setVolume(volume);
    if (!self)
        co_return;
    emit playerBereit();
    if (m_channels.isEmpty())
        co_return;

    PlayerController *c = &controller();
    m_subscriptions = {
        connect(c, &PlayerController::bufferingChanged, this, &LivePlayerScreenState::onBuffering),
        connect(c, &PlayerController::playingChanged, this, &LivePlayerScreenState::onPlaying),
        connect(c, &PlayerController::liefert, this, &LivePlayerScreenState::bildIstDa),
        connect(c, &PlayerController::error, this, [this](const QString &text) { startDetached(spielerFehler(text)); }),
        connect(c, &PlayerController::completed, this,
                [this](bool ended) {
                    if (ended)
                        startDetached(reconnect());
                }),
    };

    co_await VariantMemory::instance().init();
    if (!self)
        co_return;
    co_await VariantAuswahl::instance().init();
    if (!self)
        co_return;

    const qint64 good = VariantMemory::instance().goodFor(baseKey());
    if (good > 0 && good != channel().streamId()) {
        for (const LiveChannel &v : variants()) {
            if (v.streamId() == good) {
                m_variantOverride = v;
                break;
            }
        }
    }
    emit geaendert();
    co_await tune();
}

QCoro::Task<> LivePlayerScreenState::oeffne(QString address)
{
    const QString ziel = m_adressWahl->aufAktuell(address);
    m_currentAddress = ziel;
    QPointer<LivePlayerScreenState> self(this);
    try {
        co_await controller().open(ziel);
    } catch (...) {
        // Closing the screen ends a running open with the player's state error; nobody waits for it then.
        if (self)
            throw;
    }
}

void LivePlayerScreenState::bildUhrStellen(qint64 ms)
{
    m_bildUhr.cancel();
    ++m_clockGeneration;
    m_pictureSeen = false;
    m_clockStartMs = jetztMs();
    m_bildUhr.start(ms, [this] {
        if (!m_pictureSeen)
            startDetached(keinBild());
    });
}

void LivePlayerScreenState::armWatchdog()
{
    m_retries = 0;
    const QString modus = AppSettings::instance().bufferAuto ? QStringLiteral(", gelernt") : QStringLiteral(", fest");
    CrashLog::note(QStringLiteral("ZAPPEN → %1 (Vorrat %2s%3)").arg(channel().name()).arg(startBufferSecs()).arg(modus));
    bildUhrStellen(kErsteFristMs);
}

void LivePlayerScreenState::startVariante()
{
    const QString key = baseKey();
    const QList<LiveChannel> alle = variants();
    const QList<LiveChannel> automatisch = automatikVarianten();
    const qint64 hand = VariantAuswahl::instance().handWahl(key);
    if (automatisch.isEmpty() && hand != 0) {
        for (const LiveChannel &v : alle) {
            if (v.streamId() == hand) {
                m_variantOverride = v;
                return;
            }
        }
    }
    if (AppSettings::instance().bundleChannels && !m_variantOverride) {
        const QList<LiveChannel> &wahl = automatisch.isEmpty() ? alle : automatisch;
        if (!wahl.isEmpty())
            m_variantOverride = wahl.at(wahl.size() / 2);
    }
}

QCoro::Task<> LivePlayerScreenState::tune()
{
    if (m_channels.isEmpty())
        co_return;
    m_deinterlaceDone = false;
    m_fallbackTried.clear();
    m_timeshiftStart.reset();
    startVariante();
    m_errorText.reset();
    emit geaendert();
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

QCoro::Task<bool> LivePlayerScreenState::adresseBelasten(bool istFehler)
{
    // Local copy: the check outlives a close of the screen.
    auto pruefung = m_umgebung.adresseBelasten;
    const bool verschoben = co_await pruefung(istFehler);
    co_return verschoben;
}

QCoro::Task<> LivePlayerScreenState::keinBild()
{
    if (m_pictureSeen)
        co_return;
    const QString name = channel().name();
    if (m_umgebung.imHintergrund()) {
        // Not a verdict on the stream: the return to the foreground opens it afresh.
        CrashLog::note(QStringLiteral("KEIN BILD — App im Hintergrund, keine Wertung: ") + name);
        co_return;
    }
    const QString dauer = m_clockStartMs ? sekunden(jetztMs() - *m_clockStartMs) : QStringLiteral("?");
    CrashLog::note(QStringLiteral("KEIN BILD nach %1s — %2").arg(dauer, name));

    const int generation = m_clockGeneration;
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(false);
    if (!self || m_pictureSeen || generation != m_clockGeneration || verschoben)
        co_return;

    if (!m_timeshiftStart && !automatikAus() && automatikVarianten().size() >= 2) {
        co_await failover();
        co_return;
    }
    std::optional<qint64> frist = fristFuerNeuversuch(m_retries);
    if (m_timeshiftStart && m_retries >= 1)
        frist.reset(); // the archive allows one retry
    if (!frist && !m_timeshiftStart) {
        CrashLog::note(QStringLiteral("KEIN BILD — aufgegeben nach %1 Neuversuchen: %2").arg(m_retries).arg(name));
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    }
    if (!frist) {
        CrashLog::note(
            QStringLiteral("KEIN BILD im Archiv — zurueck auf Live nach %1 Neuversuch: %2").arg(m_retries).arg(name));
        co_await failover();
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
    QPointer<LivePlayerScreenState> self(this);
    if (m_lastReconnectMs && jetztMs() - *m_lastReconnectMs < kReconnectAbstandMs) {
        const SchedulerPause pause{*m_scheduler, kReconnectAbstandMs};
        co_await pause;
        if (!self)
            co_return;
    }
    m_lastReconnectMs = jetztMs();
    m_buffering = true;
    emit geaendert();
    tuner().started();
    const QString address = channel().url();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::goLive()
{
    m_timeshiftStart.reset();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    tuner().started();
    const QString address = channel().url();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::spieleArchiv(QDateTime start, QString address)
{
    m_timeshiftStart = start;
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    tuner().started();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::failover()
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
        CrashLog::note(
            QStringLiteral("AUTOMATIK [aus — kein Wechsel] %1: neuer Versuch auf derselben Stufe").arg(channel().name()));
        co_await reconnect();
        co_return;
    }
    const QList<LiveChannel> automatisch = automatikVarianten();
    if (automatisch.size() < 2)
        co_return;
    m_fallbackTried.insert(channel().streamId());
    const auto naechste = std::find_if(automatisch.begin(), automatisch.end(),
                                       [this](const LiveChannel &v) { return !m_fallbackTried.contains(v.streamId()); });
    if (naechste == automatisch.end()) {
        m_fallbackTried.clear();
        m_errorText = AppTexte::texte().liveNoQualityAvailable();
        emit geaendert();
        co_return;
    }
    const LiveChannel variante = *naechste;
    CrashLog::note(
        QStringLiteral("AUTOMATIK [Ausweichen — kein Bild nach 5 s] %1 → %2").arg(channel().name(), variante.name()));
    m_errorText.reset();
    co_await openVariant(variante);
}

QCoro::Task<> LivePlayerScreenState::openVariant(LiveChannel variant)
{
    m_variantOverride = variant;
    emit geaendert();
    m_deinterlaceDone = false;
    armWatchdog();
    tuner().started();
    co_await oeffne(variant.url());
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
        if (PlayerRegistry::istWeg(phase))
            m_wentAway = true;
        break;
    }
}

void LivePlayerScreenState::bildIstDa()
{
    if (m_pictureSeen)
        return;
    if (m_clockStartMs)
        CrashLog::note(
            QStringLiteral("ERSTES BILD nach %1s — %2").arg(sekunden(jetztMs() - *m_clockStartMs), channel().name()));
    m_pictureSeen = true;
    m_retries = 0;
    m_bildUhr.cancel();
    m_fallbackTried.clear();
    armCalmTimer();
    if (m_errorText) {
        m_errorText.reset();
        emit geaendert();
    }
}

void LivePlayerScreenState::armCalmTimer()
{
    m_ruheUhr.start(kRuheMs, [this] {
        if (m_timeshiftStart)
            return;
        startDetached(VariantMemory::instance().remember(baseKey(), channel().streamId()));
    });
}

void LivePlayerScreenState::onPlaying(bool playing)
{
    if (playing != m_playing) {
        m_playing = playing;
        emit geaendert();
    }
    if (!playing)
        return;
    startDetached(applyDeinterlace());
    scheduleMeasure();
    if (m_pictureSeen)
        armCalmTimer();
}

void LivePlayerScreenState::onBuffering(bool buffering)
{
    m_buffering = buffering;
    emit geaendert();
    if (buffering)
        m_ruheUhr.cancel();
}

void LivePlayerScreenState::scheduleMeasure()
{
    m_messUhr.start(kMessungMs, [this] { startDetached(measureNow()); });
}

QCoro::Task<> LivePlayerScreenState::measureNow()
{
    QPointer<LivePlayerScreenState> self(this);
    const qint64 id = channel().streamId();
    const std::optional<VideoInfo> info = co_await controller().videoInfo();
    if (!self || !info)
        co_return;
    m_adressWahl->stromLaeuft(m_currentAddress.value_or(QString()));
    if (channel().streamId() != id)
        co_return; // a zap or a variant switch came first
    const std::optional<bool> interlaced = co_await controller().isInterlaced();
    if (!self)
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
    QPointer<LivePlayerScreenState> self(this);
    for (int runde = 0; runde < kDeinterlaceRunden; ++runde) {
        const SchedulerPause pause{*m_scheduler, kDeinterlaceRundeMs};
        co_await pause;
        if (!self)
            co_return;
        const std::optional<bool> antwort = co_await controller().isInterlaced();
        if (!self)
            co_return;
        if (antwort) {
            co_await controller().setDeinterlace(*antwort);
            co_return;
        }
    }
}

QCoro::Task<> LivePlayerScreenState::spielerFehler(QString text)
{
    const int generation = m_clockGeneration;
    QPointer<LivePlayerScreenState> self(this);
    const bool verschoben = co_await adresseBelasten(true);
    if (!self || generation != m_clockGeneration || verschoben)
        co_return;
    if (!istSchwarzbild(text)) {
        m_errorText = text;
        emit geaendert();
    }
    co_await failover();
}

} // namespace tolvek
