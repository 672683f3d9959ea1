#include "player/media_kit_player_controller.h"

#include "core/diagnostics/crash_log.h"
#include "core/playback/playback_monitor.h"
#include "core/player/engine_factory.h"
#include "core/player/player_engine.h"
#include "core/player/player_registration.h"
#include "core/player/player_settings.h"
#include "core/player/wrapped_address_resolver.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "player/frame_clock.h"
#include "player/liefer_beleg.h"
#include "player/video_view.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

const QString kUserAgent = QStringLiteral("Tolvek/" TOLVEK_VERSION);

const QStringList kProtokolle = {"udp",  "rtp",   "tcp",    "tls", "data",    "file",
                                 "http", "https", "crypto", "ftp", "content", "fd"};
// Protocols that reach local files or descriptors: a provider's playlist must not lead the demuxer there.
const QStringList kLokaleProtokolle = {"file", "content", "fd"};
const QStringList kNetzSchemata = {"http", "https", "rtmp", "rtmps", "rtsp", "udp", "rtp"};
const QStringList kBibliotheksSchemata = {"http", "https", "ftp"};

qint64 demuxBytes(int seconds)
{
    return std::clamp<qint64>(qint64(seconds) * 1'572'864, 16'777'216, 201'326'592);
}

int begrenzterPuffer(int seconds)
{
    return std::clamp(seconds, 3, 120);
}

bool istEcht(const QString &id)
{
    return !id.isEmpty() && id != QLatin1String("auto") && id != QLatin1String("no");
}

std::optional<QString> text(const QVariantMap &track, const char *key)
{
    const QVariant v = track.value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<int> zahl(const QVariant &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? std::optional<int>(n) : std::nullopt;
}

// The engine says some things about this machine at every open (a hardware decoder it probes and leaves for
// software decoding, for one): each distinct line is logged once per process. The memory is bounded; once it is
// full it starts over, so a line may then be logged once more. For the interface thread.
bool ersteMeldung(const QString &zeile)
{
    constexpr qsizetype kHoechstens = 256;
    static QSet<QString> gemeldet;
    if (gemeldet.contains(zeile))
        return false;
    if (gemeldet.size() >= kHoechstens)
        gemeldet.clear();
    gemeldet.insert(zeile);
    return true;
}

} // namespace

std::unique_ptr<PlayerController> PlayerController::fuerFilm()
{
    MediaKitPlayerController::Optionen optionen;
    optionen.reliableDecode = PlayerServices{}.completed().settings->safeFilmDecoder();
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

MediaKitPlayerController::MediaKitPlayerController(Optionen optionen, QObject *parent)
    : PlayerController(parent), m_optionen(std::move(optionen)), m_services(m_optionen.services.completed()),
      m_beleg(new LieferBeleg(this))
{
    m_monitor = new PlaybackMonitor([this](const QString &name) { return frage(name); }, m_optionen.reliableDecode,
                                    m_services.settings, m_services.registration, *m_services.clock,
                                    *m_services.scheduler, this);
    connect(m_beleg, &LieferBeleg::liefert, this, &PlayerController::liefert);
    connect(m_monitor, &PlaybackMonitor::hevcOhneGpu, this, &MediaKitPlayerController::hevcStoppen);
}

MediaKitPlayerController::~MediaKitPlayerController()
{
    entsorgen();
}

int MediaKitPlayerController::bufferSecs()
{
    if (m_bufferSecs == 0)
        m_bufferSecs = begrenzterPuffer(m_services.settings->effectiveBufferSecs(m_optionen.live));
    return m_bufferSecs;
}

bool MediaKitPlayerController::pictureIsBottleneck() const
{
    return m_monitor->ueberlastet();
}

std::optional<PlayerMessung> MediaKitPlayerController::letzteMessung() const
{
    return m_monitor->letzteMessung();
}

QString MediaKitPlayerController::pfadGewaehlt()
{
    return m_monitor->pfadGewaehlt();
}

PlayerEngine &MediaKitPlayerController::engine() const
{
    if (!m_engine)
        throw PlayerZustandsFehler();
    return *m_engine;
}

QCoro::Task<void> MediaKitPlayerController::init()
{
    if (m_entsorgt)
        throw PlayerZustandsFehler();
    if (m_initialisiert)
        co_return;
    QPointer<MediaKitPlayerController> self(this);
    const std::shared_ptr<EngineFactory> engines = m_services.engines;
    std::unique_ptr<PlayerEngine> neu = co_await engines->create();
    if (!self)
        co_return;
    if (m_entsorgt)
        throw PlayerZustandsFehler();
    // Another `init` that ran at the same time got there first; this engine goes unused.
    if (m_initialisiert)
        co_return;
    if (const QString fehler = engineStarten(std::move(neu)); !fehler.isEmpty()) {
        m_engine.reset();
        engineFehlt(fehler);
        co_return;
    }
    m_engine->requestLogMessages(QStringLiteral("error"));
    m_initialisiert = true;
    connect(&FrameClock::instance(), &FrameClock::frames, m_monitor, &PlaybackMonitor::bilderGezeichnet);
    m_services.registration->add(this);
    m_monitor->pfadGewaehlt();

    m_engine->setProperty(QStringLiteral("cache"), QStringLiteral("yes"));
    pufferSetzen(bufferSecs());
    m_engine->setProperty(QStringLiteral("cache-pause-wait"), QStringLiteral("2"));
    if (m_optionen.live) {
        m_engine->setProperty(QStringLiteral("demuxer-lavf-analyzeduration"), QStringLiteral("0.2"));
        m_engine->setProperty(QStringLiteral("demuxer-lavf-probesize"), QStringLiteral("600000"));
        // A channel's timestamps may start again from an earlier value (the provider restarts its encoder or
        // splices in another source). Without this the engine resets playback there and then waits for its cache
        // to refill, a frozen picture of seconds; with it the stream's time runs on and so does the picture.
        m_engine->setProperty(QStringLiteral("demuxer-lavf-linearize-timestamps"), QStringLiteral("yes"));
    }
    beobachten();

    // The wake-up comes from an engine thread; the events are drained on this object's thread, by one queued
    // drain at a time. No wake-up runs after `setWakeup({})` in `entsorgen`, so `this` is alive here.
    m_engine->setWakeup([this] {
        if (!m_abholungGeplant.exchange(true))
            QMetaObject::invokeMethod(this, &MediaKitPlayerController::ereignisseAbholen, Qt::QueuedConnection);
    });
    ereignisseAbholen();
}

QString MediaKitPlayerController::engineStarten(std::unique_ptr<PlayerEngine> neu)
{
    m_engine = std::move(neu);
    if (!m_engine) {
        const QString grund = m_services.engines->unavailableReason();
        return grund.isEmpty() ? QStringLiteral("Die Medien-Engine konnte nicht erzeugt werden") : grund;
    }
    if (const QString abgelehnt = optionenSetzen(); !abgelehnt.isEmpty())
        return QStringLiteral("Die Medien-Engine lehnt die Option \"%1\" ab").arg(abgelehnt);
    if (!m_engine->initialize())
        return QStringLiteral("Die Medien-Engine konnte nicht gestartet werden");
    return {};
}

// Without an engine the player stays uninitialised: the screen learns why on the error stream, on the next turn
// of the event loop, so that a listener connected right after `init` hears it too.
void MediaKitPlayerController::engineFehlt(const QString &grund)
{
    CrashLog::note(QStringLiteral("PLAYER Engine nicht verfuegbar: ") + grund);
    QMetaObject::invokeMethod(
        this,
        [this, grund] {
            if (!m_entsorgt)
                emit error(grund);
        },
        Qt::QueuedConnection);
}

QString MediaKitPlayerController::optionenSetzen()
{
    QStringList protokolle = m_optionen.nurDateiProtokoll ? QStringList{QStringLiteral("file")} : kProtokolle;
    if (m_optionen.adressen != Adressen::Lokal)
        protokolle.removeIf([](const QString &p) { return kLokaleProtokolle.contains(p); });
    const QString demuxSpeicher = QString::number(demuxBytes(bufferSecs()));

    // The engine reads no configuration, profiles, scripts or key bindings of the machine, runs none of its
    // own overlay scripts and never calls helper programs; it loads no local entries from playlists it got
    // over the network.
    const QList<std::pair<const char *, QString>> sicher = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"load-unsafe-playlists", "no"},
    };
    for (const auto &[name, wert] : sicher)
        if (!m_engine->setOption(QLatin1String(name), wert))
            return QLatin1String(name);

    const QList<std::pair<const char *, QString>> optionen = {
        {"vid", "no"}, // until a video view exists
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        // Without a sound device the engine plays on through its null output instead of failing the file.
        {"audio-fallback-to-null", "yes"},
        {"network-timeout", "5"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        // Without a configuration folder the engine has no place for its disk cache unless it is given one.
        {"cache-dir", AppPaths::tempDir()},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"title", "Tolvek"},
        {"demuxer-max-bytes", demuxSpeicher},
        {"demuxer-max-back-bytes", demuxSpeicher},
        {"vo", "null"},
        // The picture is handed over as soon as it is due; the view draws it without waiting.
        {"video-timing-offset", "0"},
        {"demuxer-lavf-o", QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                                          "protocol_whitelist=[%1]")
                               .arg(protokolle.join(QLatin1Char(',')))},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
    };
    // "subs-fallback" came with client interface 2.1 (mpv 0.36); an older engine picks a subtitle track flagged as
    // default on its own, and one of unknown version is not given an option it may not know.
    const std::optional<QVersionNumber> api = m_engine->clientApiVersion();
    const bool untertitelRueckfall = api && *api >= QVersionNumber(2, 1);
    for (const auto &[name, wert] : optionen) {
        if (!untertitelRueckfall && qstrcmp(name, "subs-fallback") == 0)
            continue;
        if (!m_engine->setOption(QLatin1String(name), wert))
            qDebug().noquote() << "PLAYER Engine-Option nicht gesetzt:" << name;
    }
    return {};
}

void MediaKitPlayerController::pufferSetzen(int seconds)
{
    const int n = begrenzterPuffer(seconds);
    engine().setProperty(QStringLiteral("demuxer-readahead-secs"), QString::number(n));
    engine().setProperty(QStringLiteral("cache-secs"), QString::number(n));
    engine().setProperty(QStringLiteral("demuxer-max-bytes"), QString::number(demuxBytes(n)));
}

void MediaKitPlayerController::beobachten()
{
    using F = PlayerEngine::Format;
    // "video-params" exists only once a picture was decoded, unlike "width", which the container may declare.
    const QList<std::pair<const char *, F>> liste = {
        {"track-list", F::Node},
        {"aid", F::String},
        {"sid", F::String},
        {"pause", F::Flag},
        {"idle-active", F::Flag},
        {"eof-reached", F::Flag},
        {"time-pos", F::Double},
        {"duration", F::Double},
        {"paused-for-cache", F::Flag},
        {"video-params/w", F::Int64},
        {"audio-params/samplerate", F::Int64},
        {"sub-text", F::String},
        {"current-ao", F::String},
    };
    if (m_optionen.titelBeobachten)
        m_engine->observe(QStringLiteral("metadata"), F::Node);
    for (const auto &[name, format] : liste)
        m_engine->observe(QLatin1String(name), format);
}

void MediaKitPlayerController::ereignisseAbholen()
{
    // Cleared before draining: a wake-up during the drain queues the next one.
    m_abholungGeplant = false;
    QPointer<MediaKitPlayerController> self(this);
    while (self && m_engine) {
        const std::optional<EngineEvent> ereignis = m_engine->nextEvent();
        if (!ereignis)
            return;
        switch (ereignis->kind) {
        case EngineEvent::Kind::PropertyChange:
            eigenschaftGeaendert(ereignis->name, ereignis->value);
            break;
        case EngineEvent::Kind::LogMessage:
            engineMeldung(ereignis->text);
            break;
        case EngineEvent::Kind::StartFile:
            if (m_laden && (!m_ladeEintrag || *m_ladeEintrag == ereignis->entryId))
                m_ladeGestartet = true;
            break;
        case EngineEvent::Kind::FileLoaded:
            if (m_laden && m_ladeGestartet) {
                m_ladeGeladen = true;
                ladenBeenden();
            }
            break;
        case EngineEvent::Kind::EndFile: {
            const bool diese = m_ladeEintrag ? *m_ladeEintrag == ereignis->entryId : m_laden && m_ladeGestartet;
            if (m_laden && diese)
                ladenBeenden();
            if (ereignis->failed && diese)
                dateiGescheitert(*ereignis);
            break;
        }
        case EngineEvent::Kind::Shutdown:
            break;
        }
    }
}

void MediaKitPlayerController::eigenschaftGeaendert(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("track-list")) {
        m_rohSpuren = value.toList();
        emitTracks();
    } else if (name == QLatin1String("aid") || name == QLatin1String("sid")) {
        (name == QLatin1String("aid") ? m_aid : m_sid) = value.toString();
        emitTracks();
    } else if (name == QLatin1String("pause") || name == QLatin1String("idle-active")) {
        (name == QLatin1String("pause") ? m_pausiert : m_leerlauf) = !value.isValid() || value.toBool();
        spielZustand();
    } else if (name == QLatin1String("eof-reached")) {
        if (value.isValid())
            emit completed(value.toBool());
    } else if (name == QLatin1String("time-pos")) {
        if (value.isValid())
            positionEingang(value.toDouble());
    } else if (name == QLatin1String("duration")) {
        m_dauerSekunden = value.isValid() ? value.toDouble() : 0;
        if (value.isValid())
            emit durationChanged(Dauer(std::llround(m_dauerSekunden * 1000)));
    } else if (name == QLatin1String("paused-for-cache")) {
        m_buffering = value.isValid() && value.toBool();
        m_monitor->setBuffering(m_buffering);
        if (value.isValid())
            emit bufferingChanged(value.toBool());
    } else if (name == QLatin1String("video-params/w") || name == QLatin1String("audio-params/samplerate")) {
        (name == QLatin1String("video-params/w") ? m_breite : m_abtastrate) = zahl(value);
        m_beleg->angabe(m_breite, m_abtastrate);
    } else if (name == QLatin1String("metadata")) {
        titelPruefen();
    } else if (name == QLatin1String("current-ao")) {
        // The engine fell back to its null output: no sound device could be opened. An output asked for as null
        // (a machine that is meant to stay silent) is no loss.
        if (value.toString() == QLatin1String("null") &&
            !frage(QStringLiteral("options/ao")).value_or(QString()).contains(QLatin1String("null")))
            tonFehlt(QStringLiteral("Tonausgabe null"));
    } else if (name == QLatin1String("sub-text")) {
        const QString text = value.toString();
        if (text != m_untertitel) {
            m_untertitel = text;
            emit untertitelGeaendert(text);
        }
    }
}

void MediaKitPlayerController::spielZustand()
{
    // An idle engine keeps its pause flag: a failed or stopped stream is not playing whatever that says.
    const bool playing = !m_pausiert && !m_leerlauf;
    if (playing == m_playing)
        return;
    m_playing = playing;
    m_monitor->setPlaying(playing);
    emit playingChanged(playing);
}

QCoro::Task<void> MediaKitPlayerController::open(QString address, QMap<QString, QString> headers, bool play,
                                                 std::optional<Dauer> startAt)
{
    engine();
    if (m_services.registration->inBackground()) {
        CrashLog::note(QStringLiteral("PLAYER OEFFNEN ABGELEHNT \u2014 App im Hintergrund"));
        co_return;
    }
    const bool verpackt = WrappedAddressResolver::isWrapped(address);
    if (!verpackt && !adresseErlaubt(address))
        ablehnen(address);
    festeAngabenVergessen();
    m_beleg->oeffnenBeginnt();
    m_oeffnenUm = m_services.clock->monotonicMs();
    m_streamOffen = true;
    ladenBeenden();
    const quint64 nr = ++m_ladeNr;
    const int zaehler = m_beleg->zaehler();
    QPointer<MediaKitPlayerController> self(this);

    QString ziel = address;
    if (verpackt) {
        std::exception_ptr fehler;
        const std::shared_ptr<WrappedAddressResolver> resolver = m_services.resolver;
        try {
            ziel = co_await resolver->resolve(address);
        } catch (...) {
            fehler = std::current_exception();
        }
        if (!self)
            throw PlayerZustandsFehler();
        engine();
        if (m_beleg->zaehler() != zaehler)
            co_return; // a newer open or a stop came while the address was resolved
        if (fehler) {
            anhaltenIntern(); // the previous stream does not play on under the failed one
            std::rethrow_exception(fehler);
        }
        if (!adresseErlaubt(ziel))
            ablehnen(ziel);
    }

    QString userAgent = kUserAgent;
    QStringList felder;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0)
            userAgent = it.value();
        else
            felder << it.key() + QStringLiteral(": ") + it.value();
    }
    m_engine->setProperty(QStringLiteral("user-agent"), userAgent);
    m_engine->setProperty(QStringLiteral("http-header-fields"), felder);
    m_engine->setProperty(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes"));

    // The wait belongs to this call: a player disposed or deleted meanwhile ends it by dropping the promise.
    QFuture<void> geladen = ladenBeginnen();
    const std::optional<QVariant> antwort = m_engine->command({QStringLiteral("loadfile"), ziel});
    if (!antwort) {
        anhaltenIntern();
        throw std::runtime_error(
            QStringLiteral("PLAYER Engine lehnt die Adresse ab: %1").arg(maskiereZugangsdaten(ziel)).toStdString());
    }
    const QVariant eintrag = antwort->toMap().value(QStringLiteral("playlist_entry_id"));
    if (eintrag.isValid())
        m_ladeEintrag = eintrag.toLongLong();

    co_await geladen;
    if (!self)
        throw PlayerZustandsFehler();
    engine();
    if (m_ladeNr != nr || m_beleg->zaehler() != zaehler)
        co_return;
    // The picture and sound of the stream before are no delivery of a file that failed to load.
    if (m_ladeGeladen)
        m_beleg->oeffnenFertig(m_breite, m_abtastrate);
    else
        m_beleg->oeffnenGescheitert();
    if (startAt && startAt->count() > 0)
        co_await seek(*startAt);
}

QFuture<void> MediaKitPlayerController::ladenBeginnen()
{
    m_laden = std::make_unique<QPromise<void>>();
    m_laden->start();
    m_ladeGestartet = false;
    m_ladeGeladen = false;
    m_ladeEintrag.reset();
    return m_laden->future();
}

void MediaKitPlayerController::ladenBeenden()
{
    if (!m_laden)
        return;
    m_laden->finish();
    m_laden.reset();
}

void MediaKitPlayerController::festeAngabenVergessen()
{
    m_monitor->neuerStream();
    m_letztePositionMs.reset();
    m_trackSignatur.clear();
    m_tracks.reset();
}

bool MediaKitPlayerController::adresseErlaubt(const QString &address) const
{
    const QUrl url(address);
    const QString schema = url.scheme().toLower();
    switch (m_optionen.adressen) {
    case Adressen::Netz:
        return kNetzSchemata.contains(schema) && !url.host().isEmpty();
    case Adressen::Bibliothek:
        return kBibliotheksSchemata.contains(schema) && !url.host().isEmpty();
    case Adressen::Lokal:
        break;
    }
    return (schema == QLatin1String("file") && url.isLocalFile()) || address.startsWith(QLatin1Char('/'));
}

void MediaKitPlayerController::ablehnen(const QString &address)
{
    const QString schema = QUrl(address).scheme().toLower();
    const QString grund = schema.isEmpty() ? QStringLiteral("ohne Schema") : schema;
    CrashLog::note(QStringLiteral("PLAYER OEFFNEN ABGELEHNT \u2014 Adresse nicht erlaubt (%1)").arg(grund));
    // The screen asked for another stream: the one before must not play on as if it were that one.
    anhaltenIntern();
    throw PlayerAdressFehler(QStringLiteral("Adresse nicht erlaubt (%1)").arg(grund).toStdString());
}

void MediaKitPlayerController::anhaltenIntern()
{
    m_beleg->geschlossen();
    m_streamOffen = false;
    ladenBeenden();
    m_engine->command({QStringLiteral("stop")});
}

QCoro::Task<void> MediaKitPlayerController::play()
{
    engine().setProperty(QStringLiteral("pause"), false);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::pause()
{
    engine().setProperty(QStringLiteral("pause"), true);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::playOrPause()
{
    engine().command({QStringLiteral("cycle"), QStringLiteral("pause")});
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::stop()
{
    engine();
    anhaltenIntern();
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::seek(Dauer position)
{
    engine().command(
        {QStringLiteral("seek"), QString::number(position.count() / 1000.0, 'f', 3), QStringLiteral("absolute")});
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::setVolume(double volume)
{
    engine().setProperty(QStringLiteral("volume"), volume);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::setBufferSecs(int seconds)
{
    pufferSetzen(seconds);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::setAudioTrack(QString id)
{
    engine();
    const bool bekannt = m_tracks && std::any_of(m_tracks->audio.cbegin(), m_tracks->audio.cend(),
                                                 [&id](const MediaTrackInfo &t) { return t.id == id; });
    if (bekannt)
        m_engine->setProperty(QStringLiteral("aid"), id);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::setSubtitleTrack(std::optional<QString> id)
{
    engine();
    if (!id) {
        m_engine->setProperty(QStringLiteral("sid"), QStringLiteral("no"));
        co_return;
    }
    const bool bekannt = m_tracks && std::any_of(m_tracks->subtitles.cbegin(), m_tracks->subtitles.cend(),
                                                 [&id](const MediaTrackInfo &t) { return t.id == *id; });
    if (bekannt)
        m_engine->setProperty(QStringLiteral("sid"), *id);
    co_return;
}

QCoro::Task<void> MediaKitPlayerController::setDeinterlace(bool on)
{
    engine().setProperty(QStringLiteral("deinterlace"), on ? QStringLiteral("yes") : QStringLiteral("no"));
    co_return;
}

QCoro::Task<std::optional<bool>> MediaKitPlayerController::isInterlaced()
{
    engine();
    const QString wert = frage(QStringLiteral("video-frame-info/interlaced")).value_or(QString());
    if (wert == QLatin1String("yes") || wert == QLatin1String("true"))
        co_return true;
    if (wert == QLatin1String("no") || wert == QLatin1String("false"))
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<std::optional<VideoInfo>> MediaKitPlayerController::videoInfo()
{
    engine();
    const int breite = frage(QStringLiteral("video-params/w")).value_or(QString()).toInt();
    const int hoehe = frage(QStringLiteral("video-params/h")).value_or(QString()).toInt();
    if (hoehe < 1)
        co_return std::nullopt;
    const double bitrate = frage(QStringLiteral("video-bitrate")).value_or(QString()).toDouble();
    co_return VideoInfo{breite, hoehe, int(std::lround(bitrate / 1000))};
}

QCoro::Task<std::optional<BildFormat>> MediaKitPlayerController::bildFormat()
{
    engine();
    // The facts of the first measurement when there are some; otherwise the engine, without keeping its answers.
    const StreamFakten &fakten = m_monitor->fakten();
    const auto oderFrage = [this](const std::optional<QString> &fakt, const char *name) {
        return fakt ? fakt : frage(QLatin1String(name));
    };
    const auto codec = oderFrage(fakten.codec, "video-codec");
    if (!codec)
        co_return std::nullopt;
    co_return BildFormat::ausMpv(codec, oderFrage(fakten.gamma, "video-params/gamma"),
                                 oderFrage(fakten.pixelFormat, "video-params/pixelformat"));
}

std::optional<QString> MediaKitPlayerController::frage(const QString &name) const
{
    const std::optional<QString> wert = m_engine ? m_engine->property(name) : std::nullopt;
    if (!wert || wert->trimmed().isEmpty())
        return std::nullopt;
    return wert->trimmed();
}

void MediaKitPlayerController::emitTracks()
{
    if (m_entsorgt)
        return;
    PlayerTracks neu;
    for (const QVariant &eintrag : std::as_const(m_rohSpuren)) {
        const QVariantMap track = eintrag.toMap();
        const QString id = track.value(QStringLiteral("id")).toString();
        const QString art = track.value(QStringLiteral("type")).toString();
        if (!istEcht(id))
            continue;
        if (art == QLatin1String("audio")) {
            std::optional<int> kanaele = zahl(track.value(QStringLiteral("demux-channel-count")));
            if (!kanaele)
                kanaele = zahl(track.value(QStringLiteral("audio-channels")));
            neu.audio.append({id, text(track, "title"), text(track, "lang"), text(track, "codec"),
                              text(track, "demux-channels"), kanaele});
        } else if (art == QLatin1String("sub")) {
            neu.subtitles.append({id, text(track, "title"), text(track, "lang"), {}, {}, {}});
        }
    }
    // Within one stream the list never shrinks, and a list with audio is never replaced by one without.
    if (m_tracks && (neu.audio.size() < m_tracks->audio.size() || neu.audio.isEmpty()))
        return;
    if (istEcht(m_aid))
        neu.selectedAudio = m_aid;
    if (istEcht(m_sid))
        neu.selectedSubtitle = m_sid;

    QStringList audioIds, untertitelIds;
    for (const MediaTrackInfo &t : std::as_const(neu.audio))
        audioIds << t.id;
    for (const MediaTrackInfo &t : std::as_const(neu.subtitles))
        untertitelIds << t.id;
    const QString signatur =
        (audioIds + QStringList{QStringLiteral("|")} + untertitelIds + QStringList{QStringLiteral("|"), m_aid, m_sid})
            .join(QLatin1Char(','));
    if (signatur == m_trackSignatur)
        return;
    m_trackSignatur = signatur;
    m_tracks = neu;
    emit tracksChanged(neu);
}

bool MediaKitPlayerController::angelesen() const
{
    if (m_dauerSekunden > 0)
        return true;
    return std::any_of(m_rohSpuren.cbegin(), m_rohSpuren.cend(), [](const QVariant &eintrag) {
        const QVariantMap track = eintrag.toMap();
        const QString art = track.value(QStringLiteral("type")).toString();
        return (art == QLatin1String("video") || art == QLatin1String("audio")) &&
               istEcht(track.value(QStringLiteral("id")).toString());
    });
}

void MediaKitPlayerController::engineMeldung(const QString &text)
{
    if (m_entsorgt || text.trimmed().isEmpty())
        return;
    // Without a sound device the engine plays the picture on: no failed stream.
    if (text.contains(QLatin1String("Could not open/initialize audio device"))) {
        tonFehlt(text);
        return;
    }
    if (const QString zeile = maskiereZugangsdaten(text); ersteMeldung(zeile))
        qDebug().noquote() << "PLAYER Engine meldet:" << zeile;
    // Each sound output the engine tries says why it could not open; that is no trouble of the stream.
    if (text.startsWith(QLatin1String("ao:")) || text.startsWith(QLatin1String("ao/")) || !m_streamOffen)
        return;
    // A line tells the engine's moment, such as a hardware decoder it probed before decoding in software. It counts
    // only when the file then ends with an error, or when the open shows neither picture, sound nor playback within
    // its time; the first line of an open says most about why.
    const int zaehler = m_beleg->zaehler();
    if (m_grund && m_grund->zaehler == zaehler)
        return;
    m_grund = Grund{text, zaehler};
    const qint64 rest = std::max<qint64>(0, m_oeffnenUm + kOeffnenFristMs - m_services.clock->monotonicMs());
    m_services.scheduler->nachMs(rest, this, [this, zaehler] { fristPruefen(zaehler); });
}

void MediaKitPlayerController::fristPruefen(int zaehler)
{
    if (m_entsorgt || !m_streamOffen || zaehler != m_beleg->zaehler() || m_fehlerGezeigtFuer == zaehler)
        return;
    if (m_beleg->geliefert() || (m_playing && angelesen()))
        return;
    m_fehlerGezeigtFuer = zaehler;
    emit error(maskiereZugangsdaten(m_grund->text));
}

void MediaKitPlayerController::dateiGescheitert(const EngineEvent &ende)
{
    // Without a sound device and nothing to show the engine ends the file: the stream itself came.
    if (ende.ohneTonausgabe) {
        tonFehlt(ende.text);
        return;
    }
    if (m_entsorgt || !m_streamOffen)
        return;
    const int zaehler = m_beleg->zaehler();
    QString text = m_grund && m_grund->zaehler == zaehler ? m_grund->text : ende.text;
    if (text.trimmed().isEmpty())
        text = QStringLiteral("loading failed");
    m_fehler.append({text, zaehler, true});
    naechsterFehler();
}

void MediaKitPlayerController::tonFehlt(const QString &anlass)
{
    if (m_entsorgt || std::exchange(m_ohneTonGemeldet, true))
        return;
    CrashLog::note(QStringLiteral("PLAYER ohne Ton: ") + maskiereZugangsdaten(anlass));
    emit keinTon();
}

void MediaKitPlayerController::naechsterFehler()
{
    if (m_fehlerWartet || m_fehler.isEmpty())
        return;
    m_fehlerWartet = true;
    // A failed file is judged after a grace: a newer open or a stop meanwhile makes it stale.
    m_services.scheduler->nachMs(kFehlerFristMs, this, [this] {
        m_fehlerWartet = false;
        if (m_entsorgt) {
            m_fehler.clear();
            return;
        }
        const Fehler fehler = m_fehler.takeFirst();
        const QString text = maskiereZugangsdaten(fehler.text);
        // An error belongs to the open it arrived under, and one shown error per open is enough.
        const bool fatal = fehler.imStream && fehler.zaehler == m_beleg->zaehler() &&
                           m_fehlerGezeigtFuer != fehler.zaehler;
        QPointer<MediaKitPlayerController> self(this);
        if (fatal) {
            m_fehlerGezeigtFuer = fehler.zaehler;
            emit error(text);
        } else {
            qDebug().noquote() << "PLAYER Fehler nicht fatal:" << text;
        }
        if (self)
            naechsterFehler();
    });
}

void MediaKitPlayerController::positionEingang(double seconds)
{
    const qint64 ms = std::llround(seconds * 1000);
    if (m_letztePositionMs && *m_letztePositionMs - ms > 2000) {
        CrashLog::note(QStringLiteral("SPRUNG zurueck um %1s (von %2s auf %3s) \u2014 niemand hat gesprungen")
                           .arg(QString::number((*m_letztePositionMs - ms) / 1000.0, 'f', 3))
                           .arg(*m_letztePositionMs / 1000)
                           .arg(ms / 1000));
    }
    m_letztePositionMs = ms;
    m_monitor->setPosition(ms);
    positionMelden();
}

void MediaKitPlayerController::positionMelden()
{
    // The engine reports every frame's position; listeners get the latest one at most every 250 ms.
    if (!m_letztePositionMs || m_letztePositionMs == m_gemeldetePositionMs || m_positionNachzug)
        return;
    const qint64 jetzt = m_services.clock->monotonicMs();
    if (m_positionGemeldetUm && jetzt - *m_positionGemeldetUm < kPositionAbstandMs) {
        m_positionNachzug = true;
        m_services.scheduler->nachMs(*m_positionGemeldetUm + kPositionAbstandMs - jetzt, this, [this] {
            m_positionNachzug = false;
            positionMelden();
        });
        return;
    }
    m_positionGemeldetUm = jetzt;
    m_gemeldetePositionMs = m_letztePositionMs;
    emit positionChanged(Dauer(*m_letztePositionMs));
}

void MediaKitPlayerController::titelPruefen()
{
    if (m_entsorgt)
        return;
    std::optional<QString> titel = frage(QStringLiteral("metadata/by-key/icy-title"));
    if (titel == m_letzterTitel)
        return;
    m_letzterTitel = titel;
    emit nowPlaying(titel);
}

std::unique_ptr<EngineRenderer> MediaKitPlayerController::rendererOeffnen(VideoView *view)
{
    if (!m_engine || m_entsorgt || m_ansicht)
        return nullptr;
    std::unique_ptr<EngineRenderer> renderer = m_engine->rendererErzeugen();
    if (!renderer)
        return nullptr;
    m_ansicht = view;
    m_engine->setProperty(QStringLiteral("vo"), QStringLiteral("libmpv"));
    m_engine->setProperty(QStringLiteral("hwdec"), QStringLiteral("auto"));
    m_engine->setProperty(QStringLiteral("vid"), QStringLiteral("auto"));
    return renderer;
}

void MediaKitPlayerController::rendererSchliessen(VideoView *view)
{
    if (m_ansicht != view)
        return;
    m_ansicht = nullptr;
    // Without a renderer the engine would try to bring the picture back and report that as an error.
    if (m_engine)
        m_engine->setProperty(QStringLiteral("vid"), QStringLiteral("no"));
}

void MediaKitPlayerController::hevcStoppen()
{
    if (!m_engine || m_entsorgt)
        return;
    m_engine->command({QStringLiteral("stop")});
    m_fehlerGezeigtFuer = m_beleg->zaehler();
    emit error(QStringLiteral("HEVC_OHNE_GPU"));
}

QWidget *MediaKitPlayerController::buildVideo(bool showControls)
{
    // A view without an engine would stay black for good.
    engine();
    return new VideoView(this, showControls);
}

QCoro::Task<void> MediaKitPlayerController::dispose()
{
    entsorgen();
    co_return;
}

void MediaKitPlayerController::entsorgen()
{
    if (m_entsorgt)
        return;
    m_entsorgt = true;
    if (m_initialisiert)
        m_services.registration->remove(this);
    m_monitor->beenden();
    disconnect(&FrameClock::instance(), nullptr, m_monitor, nullptr);
    // The views' renderers must go, each with its OpenGL context current, before the engine.
    emit entsorgt();
    if (m_engine)
        m_engine->setWakeup({});
    m_fehler.clear();
    m_grund.reset();
    m_beleg->close();
    ladenBeenden();
    m_engine.reset();
}

} // namespace tolvek
