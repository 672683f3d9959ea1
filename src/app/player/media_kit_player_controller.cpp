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
#include <QOpenGLContext>
#include <QPalette>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

const QString kUserAgent = QStringLiteral("Tolvek/" TOLVEK_VERSION);

// Whether windows here can draw with OpenGL. A platform without it (the offscreen one, a framebuffer console) cannot
// compose an OpenGL view into its window: Qt's flush of such a window crashes.
bool openGlMoeglich()
{
    static const bool moeglich = [] {
        QOpenGLContext probe;
        const bool geht = probe.create();
        if (!geht)
            CrashLog::note(QStringLiteral("PLAYER ohne Bild: keine OpenGL-Flaeche auf dieser Plattform"));
        return geht;
    }();
    return moeglich;
}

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
        ProviderResult<QString> aufgeloest;
        const std::shared_ptr<WrappedAddressResolver> resolver = m_services.resolver;
        try {
            aufgeloest = co_await resolver->resolve(address);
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
        if (!aufgeloest.ok())
            quelleOhneAdresse(*aufgeloest.error);
        ziel = aufgeloest.value;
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
    if (m_ladeGeladen) {
        m_beleg->oeffnenFertig(m_breite, m_abtastrate);
        // The first picture may have been decoded while the open's end was on its way.
        angabenAnfragen();
    } else {
        m_beleg->oeffnenGescheitert();
    }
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

void MediaKitPlayerController::quelleOhneAdresse(const ProviderError &grund)
{
    // Only a transport that got no reply at all is a source that does not answer; a reply without a link is not.
    const bool ohneAntwort =
        grund.http && grund.http->status == 0 &&
        (grund.http->art == HttpFehlerArt::verbindung || grund.http->art == HttpFehlerArt::verbindungsTimeout ||
         grund.http->art == HttpFehlerArt::empfangsTimeout);
    CrashLog::note(QStringLiteral("PLAYER OEFFNEN GESCHEITERT \u2014 keine Adresse von der Quelle: %1")
                       .arg(maskiereZugangsdaten(grund.message)));
    anhaltenIntern(); // nothing of the stream before plays on as if it were this one
    throw PlayerQuellenFehler(ohneAntwort ? kQuelleAntwortetNicht : kQuelleOhneAdresse);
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
    m_sprungZielMs = position.count();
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

void MediaKitPlayerController::angabenAnfragen()
{
    if (!m_engine || m_entsorgt || !m_beleg->geoeffnet() || m_beleg->geliefert())
        return;
    const auto nr = quint64(m_beleg->zaehler());
    if (!m_engine->propertyAnfragen(QStringLiteral("video-params/w"), nr) ||
        !m_engine->propertyAnfragen(QStringLiteral("audio-params/samplerate"), nr))
        angabenNachsehen();
}

void MediaKitPlayerController::angabenNachsehen()
{
    // The engine reports picture width and sample rate on its own schedule, on a busy machine only after its first
    // picture is on screen. A preview hands its stream to the full-screen player only once it delivers: asked now,
    // the receipt is never behind the picture the user sees.
    if (!m_engine || m_entsorgt || !m_beleg->geoeffnet() || m_beleg->geliefert())
        return;
    const auto wert = [this](const QString &name) -> std::optional<int> {
        bool ok = false;
        const int n = frage(name).value_or(QString()).toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    };
    m_beleg->angabe(wert(QStringLiteral("video-params/w")), wert(QStringLiteral("audio-params/samplerate")));
}

void MediaKitPlayerController::bildGezeigt()
{
    if (m_letztePositionMs && !m_entsorgt)
        emit framePosition(Dauer(*m_letztePositionMs));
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
    if (!openGlMoeglich()) {
        // The stream plays on (its sound, its position); the picture stays black.
        auto *schwarz = new QWidget;
        schwarz->setObjectName(QStringLiteral("video-ohne-opengl"));
        schwarz->setAutoFillBackground(true);
        QPalette palette = schwarz->palette();
        palette.setColor(QPalette::Window, Qt::black);
        schwarz->setPalette(palette);
        return schwarz;
    }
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
