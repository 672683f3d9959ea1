#include "player/media_kit_player_controller.h"

#include "core/diagnostics/crash_log.h"
#include "core/player/player_engine.h"
#include "core/playback/video_load_tuner.h"
#include "core/player/player_umgebung.h"
#include "core/utils/app_paths.h"
#include "core/utils/mask.h"
#include "player/frame_clock.h"
#include "player/liefer_beleg.h"
#include "player/video_view.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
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

// The operating system named in the note on blocked HEVC software decoding.
const QString kBetriebssystem = QStringLiteral("linux");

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

} // namespace

std::unique_ptr<PlayerController> PlayerController::fuerFilm()
{
    MediaKitPlayerController::Optionen optionen;
    optionen.reliableDecode = PlayerUmgebung::standard()->safeFilmDecoder();
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

MediaKitPlayerController::MediaKitPlayerController(Optionen optionen, QObject *parent)
    : PlayerController(parent), m_optionen(std::move(optionen)),
      m_umgebung(m_optionen.umgebung ? m_optionen.umgebung : PlayerUmgebung::standard()), m_beleg(new LieferBeleg(this))
{
    connect(m_beleg, &LieferBeleg::liefert, this, &PlayerController::liefert);
}

MediaKitPlayerController::~MediaKitPlayerController()
{
    entsorgen();
}

int MediaKitPlayerController::bufferSecs()
{
    if (m_bufferSecs == 0)
        m_bufferSecs = begrenzterPuffer(m_umgebung->startPufferSekunden(m_optionen.live));
    return m_bufferSecs;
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
    m_engine = m_umgebung->engineErzeugen();
    if (!m_engine)
        throw std::runtime_error("PLAYER Engine konnte nicht erzeugt werden");
    optionenSetzen();
    if (!m_engine->initialize()) {
        m_engine.reset();
        throw std::runtime_error("PLAYER Engine konnte nicht gestartet werden");
    }
    m_engine->requestLogMessages(QStringLiteral("error"));
    m_initialisiert = true;
    connect(&FrameClock::instance(), &FrameClock::frames, this, [this](int n) {
        if (m_wacheAktiv)
            m_bilder += n;
    });
    m_umgebung->anmelden(this);
    pfadGewaehlt();

    m_engine->setProperty(QStringLiteral("cache"), QStringLiteral("yes"));
    pufferSetzen(bufferSecs());
    m_engine->setProperty(QStringLiteral("cache-pause-wait"), QStringLiteral("2"));
    if (m_optionen.live) {
        m_engine->setProperty(QStringLiteral("demuxer-lavf-analyzeduration"), QStringLiteral("0.2"));
        m_engine->setProperty(QStringLiteral("demuxer-lavf-probesize"), QStringLiteral("600000"));
    }
    beobachten();

    // The wake-up comes from an engine thread; the events are drained on this object's thread.
    QPointer<MediaKitPlayerController> self(this);
    m_engine->setWakeup([self] {
        QMetaObject::invokeMethod(self, &MediaKitPlayerController::ereignisseAbholen, Qt::QueuedConnection);
    });
    ereignisseAbholen();
}

void MediaKitPlayerController::optionenSetzen()
{
    QStringList protokolle = kProtokolle;
    if (m_optionen.adressen == Adressen::Netz)
        protokolle.removeIf([](const QString &p) { return kLokaleProtokolle.contains(p); });
    const QString demuxSpeicher = QString::number(demuxBytes(bufferSecs()));

    // The engine reads no configuration, scripts or key bindings of the machine and never calls helper
    // programs; it loads no local entries from playlists it got over the network.
    const QList<std::pair<const char *, QString>> sicher = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"load-unsafe-playlists", "no"},
    };
    for (const auto &[name, wert] : sicher)
        if (!m_engine->setOption(QLatin1String(name), wert)) {
            m_engine.reset();
            throw std::runtime_error(std::string("PLAYER Engine-Option abgelehnt: ") + name);
        }

    const QList<std::pair<const char *, QString>> optionen = {
        {"vid", "no"}, // until a video view exists
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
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
        {"demuxer-lavf-o", QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                                          "protocol_whitelist=[%1]")
                               .arg(protokolle.join(QLatin1Char(',')))},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
    };
    for (const auto &[name, wert] : optionen)
        if (!m_engine->setOption(QLatin1String(name), wert))
            qDebug().noquote() << "PLAYER Engine-Option nicht gesetzt:" << name;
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
    const QList<std::pair<const char *, F>> liste = {
        {"track-list", F::Node},  {"aid", F::String},
        {"sid", F::String},       {"pause", F::Flag},
        {"eof-reached", F::Flag}, {"time-pos", F::Double},
        {"duration", F::Double},  {"paused-for-cache", F::Flag},
        {"width", F::Int64},      {"audio-params/samplerate", F::Int64},
        {"sub-text", F::String},
    };
    if (m_optionen.titelBeobachten)
        m_engine->observe(QStringLiteral("metadata"), F::Node);
    for (const auto &[name, format] : liste)
        m_engine->observe(QLatin1String(name), format);
}

void MediaKitPlayerController::ereignisseAbholen()
{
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
            fehlerEingang(ereignis->text);
            break;
        case EngineEvent::Kind::StartFile:
            if (m_ladeOffen && (!m_ladeEintrag || *m_ladeEintrag == ereignis->entryId))
                m_ladeGestartet = true;
            break;
        case EngineEvent::Kind::FileLoaded:
            if (m_ladeOffen && m_ladeGestartet)
                ladenAbbrechen();
            break;
        case EngineEvent::Kind::EndFile:
            if (m_ladeOffen && (m_ladeEintrag ? *m_ladeEintrag == ereignis->entryId : m_ladeGestartet))
                ladenAbbrechen();
            break;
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
    } else if (name == QLatin1String("pause")) {
        const bool playing = value.isValid() && !value.toBool();
        if (playing != m_playing) {
            m_playing = playing;
            if (playing) {
                messenStarten();
                bildWacheStarten();
            } else {
                messenBeenden();
                bildWacheBeenden();
            }
            emit playingChanged(playing);
        }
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
        if (value.isValid())
            emit bufferingChanged(value.toBool());
    } else if (name == QLatin1String("width") || name == QLatin1String("audio-params/samplerate")) {
        (name == QLatin1String("width") ? m_breite : m_abtastrate) = zahl(value);
        m_beleg->angabe(m_breite, m_abtastrate);
    } else if (name == QLatin1String("metadata")) {
        titelPruefen();
    } else if (name == QLatin1String("sub-text")) {
        const QString text = value.toString();
        if (text != m_untertitel) {
            m_untertitel = text;
            emit untertitelGeaendert(text);
        }
    }
}

QCoro::Task<void> MediaKitPlayerController::open(QString address, QMap<QString, QString> headers, bool play,
                                                 std::optional<Dauer> startAt)
{
    engine();
    if (m_umgebung->imHintergrund()) {
        CrashLog::note(QStringLiteral("PLAYER OEFFNEN ABGELEHNT \u2014 App im Hintergrund"));
        co_return;
    }
    festeAngabenVergessen();
    m_beleg->oeffnenBeginnt();
    ladenAbbrechen();
    const quint64 nr = ++m_ladeNr;
    const int zaehler = m_beleg->zaehler();
    QPointer<MediaKitPlayerController> self(this);

    QString ziel = address;
    if (address.startsWith(QLatin1String("stalker://")))
        ziel = co_await m_umgebung->stalkerAufloesen(address);
    else if (address.startsWith(QLatin1String("ard://")))
        ziel = co_await m_umgebung->ardAufloesen(address);
    if (!self)
        co_return;
    engine();
    if (m_beleg->zaehler() != zaehler)
        co_return; // a newer open or a stop came while the address was resolved
    pruefeAdresse(ziel);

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

    m_ladeOffen = true;
    m_ladeGestartet = false;
    m_ladeEintrag.reset();
    const std::optional<QVariant> antwort = m_engine->command({QStringLiteral("loadfile"), ziel});
    if (!antwort) {
        m_ladeOffen = false;
        throw std::runtime_error(
            QStringLiteral("PLAYER Engine lehnt die Adresse ab: %1").arg(maskiereZugangsdaten(ziel)).toStdString());
    }
    const QVariant eintrag = antwort->toMap().value(QStringLiteral("playlist_entry_id"));
    if (eintrag.isValid())
        m_ladeEintrag = eintrag.toLongLong();

    for (;;) {
        const quint64 fertig = co_await qCoro(this, &MediaKitPlayerController::ladenBeendet);
        if (!self)
            co_return;
        if (fertig == nr)
            break;
    }
    engine();
    if (m_ladeNr != nr || m_beleg->zaehler() != zaehler)
        co_return;
    m_beleg->oeffnenFertig(m_breite, m_abtastrate);
    if (startAt && startAt->count() > 0)
        co_await seek(*startAt);
}

void MediaKitPlayerController::ladenAbbrechen()
{
    if (!m_ladeOffen)
        return;
    m_ladeOffen = false;
    emit ladenBeendet(m_ladeNr);
}

void MediaKitPlayerController::festeAngabenVergessen()
{
    m_hevcGestoppt = false;
    m_waechter.neu();
    m_fakten = {};
    m_letztePositionMs.reset();
    m_trackSignatur.clear();
    m_tracks.reset();
}

void MediaKitPlayerController::pruefeAdresse(const QString &address) const
{
    const QUrl url(address);
    const QString schema = url.scheme().toLower();
    bool erlaubt = false;
    if (m_optionen.adressen == Adressen::Netz)
        erlaubt = kNetzSchemata.contains(schema) && !url.host().isEmpty();
    else
        erlaubt = (schema == QLatin1String("file") && url.isLocalFile()) || address.startsWith(QLatin1Char('/'));
    if (erlaubt)
        return;
    const QString grund = schema.isEmpty() ? QStringLiteral("ohne Schema") : schema;
    CrashLog::note(QStringLiteral("PLAYER OEFFNEN ABGELEHNT \u2014 Adresse nicht erlaubt (%1)").arg(grund));
    throw PlayerAdressFehler(QStringLiteral("Adresse nicht erlaubt (%1)").arg(grund).toStdString());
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
    m_beleg->geschlossen();
    ladenAbbrechen();
    m_engine->command({QStringLiteral("stop")});
    // An idle engine keeps its pause flag; pausing makes the playing state follow the stop.
    m_engine->setProperty(QStringLiteral("pause"), true);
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
    const auto codec = frage(QStringLiteral("video-codec"));
    if (!codec)
        co_return std::nullopt;
    co_return BildFormat::ausMpv(codec, frage(QStringLiteral("video-params/gamma")),
                                 frage(QStringLiteral("video-params/pixelformat")));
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

void MediaKitPlayerController::fehlerEingang(const QString &text)
{
    if (m_entsorgt)
        return;
    m_fehler.append(text);
    naechsterFehler();
}

void MediaKitPlayerController::naechsterFehler()
{
    if (m_fehlerWartet || m_fehler.isEmpty())
        return;
    m_fehlerWartet = true;
    const int zaehler = m_beleg->zaehler();
    // The engine reports passing trouble as errors too; only what still matters after a grace counts.
    m_umgebung->nachFrist(1200, this, [this, zaehler] {
        m_fehlerWartet = false;
        if (m_entsorgt) {
            m_fehler.clear();
            return;
        }
        const QString text = maskiereZugangsdaten(m_fehler.takeFirst());
        const bool nichtFatal = zaehler != m_beleg->zaehler() || (m_playing && (m_beleg->geliefert() || angelesen()));
        QPointer<MediaKitPlayerController> self(this);
        if (nichtFatal)
            qDebug().noquote() << "PLAYER Fehler nicht fatal:" << text;
        else
            emit error(text);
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
    emit positionChanged(Dauer(ms));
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

void MediaKitPlayerController::messenStarten()
{
    if (m_messenLaeuft)
        return;
    m_messenLaeuft = true;
    m_messLaeufe = 0;
    messenPlanen(5'000);
}

void MediaKitPlayerController::messenBeenden()
{
    m_messenLaeuft = false;
    ++m_messPlan; // a waiting measurement of the old plan does nothing
}

void MediaKitPlayerController::messenPlanen(int ms)
{
    const quint64 plan = m_messPlan;
    m_umgebung->nachFrist(ms, this, [this, plan, ms] {
        if (plan != m_messPlan || !m_engine)
            return;
        if (ms == 60'000)
            ++m_messLaeufe;
        messePlayer();
        // Every minute during the first minutes, then every five minutes.
        messenPlanen(ms == 5'000 || (ms == 60'000 && m_messLaeufe < 3) ? 60'000 : 300'000);
    });
}

void MediaKitPlayerController::messePlayer()
{
    if (!m_engine)
        return;
    if (!m_fakten.width) {
        m_fakten.hwdecAktuell = frage(QStringLiteral("hwdec-current"));
        m_fakten.hwdec = frage(QStringLiteral("hwdec"));
        m_fakten.codec = frage(QStringLiteral("video-codec"));
        m_fakten.width = frage(QStringLiteral("width"));
        m_fakten.height = frage(QStringLiteral("height"));
        m_fakten.fps = frage(QStringLiteral("container-fps"));
        m_fakten.pixelFormat = frage(QStringLiteral("video-params/pixelformat"));
        m_fakten.primaries = frage(QStringLiteral("video-params/primaries"));
        m_fakten.gamma = frage(QStringLiteral("video-params/gamma"));
    }
    const auto istFps = frage(QStringLiteral("estimated-vf-fps"));
    const auto verworfen = frage(QStringLiteral("frame-drop-count"));
    const auto vorrat = frage(QStringLiteral("demuxer-cache-duration"));
    const auto reell = [](const std::optional<QString> &wert) -> std::optional<double> {
        bool ok = false;
        const double d = wert ? wert->toDouble(&ok) : 0;
        return ok ? std::optional(d) : std::nullopt;
    };
    m_vorratSekunden = reell(vorrat);
    const auto oder = [](const std::optional<QString> &wert) { return wert.value_or(QStringLiteral("?")); };

    if (!m_hevcGestoppt && m_fakten.hwdecAktuell == QLatin1String("no") &&
        m_fakten.codec.value_or(QString()).toLower().contains(QLatin1String("hevc")) && (m_playing || m_buffering)) {
        m_hevcGestoppt = true;
        CrashLog::note(QStringLiteral("HEVC-SOFTWARE gesperrt (%1): hwdec=no codec=%2 %3x%4")
                           .arg(kBetriebssystem, *m_fakten.codec, oder(m_fakten.width), oder(m_fakten.height)));
        m_engine->command({QStringLiteral("stop")});
        if (!m_entsorgt)
            emit error(QStringLiteral("HEVC_OHNE_GPU"));
        return;
    }

    QString zeile = QStringLiteral("PLAYER stufe=1.0");
    if (m_umgebung->videoScale() == 0)
        zeile += QStringLiteral(" (Automatik)");
    zeile += QStringLiteral(" hwdec=") + oder(m_fakten.hwdecAktuell);
    if (m_fakten.hwdec)
        zeile += QLatin1Char('/') + *m_fakten.hwdec;
    zeile += QStringLiteral(" codec=") + oder(m_fakten.codec) + QLatin1Char(' ') + oder(m_fakten.width) +
             QLatin1Char('x') + oder(m_fakten.height) + QStringLiteral(" format=") + oder(m_fakten.pixelFormat);
    if (m_fakten.primaries)
        zeile += QLatin1Char('/') + *m_fakten.primaries;
    if (m_fakten.gamma)
        zeile += QLatin1Char('/') + *m_fakten.gamma;
    zeile += QStringLiteral(" fps soll=") + oder(m_fakten.fps) + QStringLiteral(" ist=") + oder(istFps) +
             QStringLiteral(" verworfen vo=") + oder(verworfen) + QStringLiteral(" vorrat=") + oder(vorrat) +
             QLatin1Char('s');
    CrashLog::note(zeile);

    const auto ganz = [](const std::optional<QString> &wert) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = wert ? wert->toLongLong(&ok) : 0;
        return ok ? std::optional(n) : std::nullopt;
    };
    const auto breite = ganz(m_fakten.width), hoehe = ganz(m_fakten.height);
    lerne(reell(m_fakten.fps), breite ? std::optional<int>(int(*breite)) : std::nullopt,
          hoehe ? std::optional<int>(int(*hoehe)) : std::nullopt, ganz(verworfen));
}

QString MediaKitPlayerController::pfadGewaehlt()
{
    if (m_pfadGewaehlt.isEmpty()) {
        // The direct path only when it has proved clearly stronger than the copying one.
        const double direkt = m_umgebung->learnedPixelRate(QStringLiteral("direct"));
        const double kopie = m_umgebung->learnedPixelRate(QStringLiteral("copy"));
        m_pfadGewaehlt = !m_optionen.reliableDecode || (direkt > 50'000'000 && direkt >= 2 * kopie)
                             ? QStringLiteral("mediacodec")
                             : QStringLiteral("mediacodec-copy");
    }
    return m_pfadGewaehlt;
}

QString MediaKitPlayerController::pfadSchluessel()
{
    return pfadGewaehlt() == QLatin1String("mediacodec-copy") ? QStringLiteral("copy") : QStringLiteral("direct");
}

void MediaKitPlayerController::lerne(std::optional<double> fps, std::optional<int> width, std::optional<int> height,
                                     std::optional<qint64> drops)
{
    if (!fps || !width || !height)
        return;
    const double rate = *width >= 1 && *height >= 1 && *fps > 0 ? double(*width) * *height * *fps : 0;
    if (rate == 0 || !drops)
        return;
    const std::optional<qint64> vorigeDrops = m_vorigeDrops, vorigeZeit = m_vorigeMessungMs;
    const qint64 jetzt = m_umgebung->jetztMs();
    m_vorigeDrops = drops;
    m_vorigeMessungMs = jetzt;
    // The first measurement only sets the baseline; a smaller count means the counter restarted.
    if (!vorigeDrops || !vorigeZeit || *drops < *vorigeDrops)
        return;
    const double sekunden = double(jetzt - *vorigeZeit) / 1000;
    if (sekunden < 5)
        return;
    const double dropRate = double(*drops - *vorigeDrops) / sekunden;
    const double grenze = *fps * 0.1;
    // Dropping with a full buffer means the decoder, not the network, is the bottleneck.
    m_ueberlastet = dropRate > grenze && m_vorratSekunden.value_or(0) > 2;
    m_letzteMessung = PlayerMessung{*width, *height, *fps, dropRate, m_fakten.hwdecAktuell};

    const QString key = pfadSchluessel();
    const auto mpx = [](double wert) { return QString::number(wert / 1'000'000, 'f', 0); };
    const QString beschreibung = QStringLiteral("%1x%2@%3, Stufe 1.0, verworfen %4/s")
                                     .arg(*width)
                                     .arg(*height)
                                     .arg(QString::number(*fps, 'f', 0), QString::number(dropRate, 'f', 1));

    const double vorher = m_umgebung->learnedPixelRate(key);
    if (const auto neu = VideoLoadTuner::mindestwert(vorher > 0 ? std::optional(vorher) : std::nullopt, *fps, rate,
                                                     dropRate)) {
        CrashLog::note(QStringLiteral("BILDLAST[%1] Mindestwert: %2 MPixel/s (vorher %3) \u2014 %4")
                           .arg(key, mpx(*neu), mpx(vorher), beschreibung));
        m_umgebung->saveLearnedPixelRate(key, *neu);
    }
    const double obergrenze = m_umgebung->pixelObergrenze(key);
    if (VideoLoadTuner::hebtObergrenzeAuf(*fps, rate, obergrenze, dropRate)) {
        CrashLog::note(QStringLiteral("BILDLAST[%1] Obergrenze aufgehoben (%2 MPixel/s waren zu wenig) \u2014 %3")
                           .arg(key, mpx(obergrenze), beschreibung));
        m_umgebung->savePixelObergrenze(key, std::nullopt);
        return;
    }
    // The pixels per second actually shown while frames were dropped.
    const double geliefert = rate / *fps * std::max(0.0, *fps - dropRate);
    if (dropRate > grenze && geliefert > 0 && (obergrenze <= 0 || geliefert < obergrenze)) {
        CrashLog::note(QStringLiteral("BILDLAST gelernt [%1] Obergrenze: %2 MPixel/s (vorher %3) \u2014 %4")
                           .arg(key, mpx(geliefert), mpx(obergrenze), beschreibung));
        m_umgebung->savePixelObergrenze(key, geliefert);
    }
}

void MediaKitPlayerController::bildWacheStarten()
{
    if (m_wacheAktiv)
        return;
    m_wacheAktiv = true;
    fensterNeu();
    bildWachePlanen();
}

void MediaKitPlayerController::bildWacheBeenden()
{
    m_wacheAktiv = false;
    ++m_wachePlan;
    m_fensterStartMs.reset();
}

void MediaKitPlayerController::fensterNeu()
{
    m_bilder = 0;
    m_fensterStartMs = m_umgebung->jetztMs();
    m_fensterPositionMs = m_letztePositionMs.value_or(0);
}

void MediaKitPlayerController::bildWachePlanen()
{
    const quint64 plan = m_wachePlan;
    m_umgebung->nachFrist(30'000, this, [this, plan] {
        if (plan != m_wachePlan || !m_engine)
            return;
        const int bilder = m_bilder;
        const qint64 dauer = m_umgebung->jetztMs() - m_fensterStartMs.value_or(m_umgebung->jetztMs());
        const qint64 fortschritt = m_letztePositionMs.value_or(0) - m_fensterPositionMs;
        fensterNeu();
        if (!m_umgebung->imHintergrund() && m_umgebung->vordergrundAktiv()) {
            if (!m_fakten.fps)
                m_fakten.fps = frage(QStringLiteral("container-fps"));
            m_waechter.pruefe(bilder, dauer, fortschritt, m_buffering, m_playing);
        }
        bildWachePlanen();
    });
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

QWidget *MediaKitPlayerController::buildVideo(bool showControls)
{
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
        m_umgebung->abmelden(this);
    messenBeenden();
    bildWacheBeenden();
    disconnect(&FrameClock::instance(), nullptr, this, nullptr);
    // The views' renderers must go, each with its OpenGL context current, before the engine.
    emit entsorgt();
    if (m_engine)
        m_engine->setWakeup({});
    m_fehler.clear();
    m_beleg->close();
    ladenAbbrechen();
    m_engine.reset();
}

} // namespace tolvek
