// The controller's side that follows the engine: the properties it observes, the events it drains, the engine's
// log lines, the failures it judges, the tracks, the title and the position it reports. Its commands and the opening
// of streams are in media_kit_player_controller.cpp.

#include "player/media_kit_player_controller.h"

#include "core/diagnostics/crash_log.h"
#include "core/playback/playback_monitor.h"
#include "core/player/player_engine.h"
#include "core/utils/clock.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "player/liefer_beleg.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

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
        case EngineEvent::Kind::PropertyReply:
            if (ereignis->anfrage == quint64(m_beleg->zaehler()) && m_beleg->geoeffnet() && !m_beleg->geliefert()) {
                bool ok = false;
                const int n = ereignis->value.toString().toInt(&ok);
                if (ok && ereignis->name == QLatin1String("video-params/w"))
                    m_beleg->angabe(n, std::nullopt);
                else if (ok)
                    m_beleg->angabe(std::nullopt, n);
            }
            break;
        case EngineEvent::Kind::StartFile:
            // Positions of the file before may still have been waiting in the queue: they are no reference for
            // the positions of this one.
            m_letztePositionMs.reset();
            m_sprungZielMs.reset();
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
        if (value.isValid()) {
            m_standBeiMs = m_letztePositionMs;
            pufferMelden(m_buffering);
        }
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
        const bool fatal =
            fehler.imStream && fehler.zaehler == m_beleg->zaehler() && m_fehlerGezeigtFuer != fehler.zaehler;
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
    // Positions from before a seek may still come; the first one near its target is the jump that was asked for.
    const bool gewollt = m_sprungZielMs && std::abs(ms - *m_sprungZielMs) <= kSprungMs;
    if (gewollt)
        m_sprungZielMs.reset();
    if (!gewollt && m_letztePositionMs && *m_letztePositionMs - ms > kSprungMs) {
        CrashLog::note(QStringLiteral("SPRUNG zurueck um %1s (von %2s auf %3s) \u2014 niemand hat gesprungen")
                           .arg(QString::number((*m_letztePositionMs - ms) / 1000.0, 'f', 3))
                           .arg(*m_letztePositionMs / 1000)
                           .arg(ms / 1000));
    }
    m_letztePositionMs = ms;
    m_monitor->setPosition(ms);
    QPointer<MediaKitPlayerController> self(this);
    // While a view renders, the frames it shows make the positions of `framePosition` (`bildGezeigt`).
    if (!m_ansicht) {
        emit framePosition(Dauer(ms));
        if (!self)
            return;
    }
    // The engine may go on waiting until its buffer holds what it asks for, but once frames flow the picture no
    // longer stands: the waiting is over for the viewer. A jump (a seek meanwhile) is no flow; it moves the mark.
    if (m_pufferGemeldet) {
        if (m_standBeiMs && ms > *m_standBeiMs && ms - *m_standBeiMs <= kSprungMs) {
            pufferMelden(false);
            if (!self)
                return;
        } else {
            m_standBeiMs = ms;
        }
    }
    positionMelden();
}

void MediaKitPlayerController::pufferMelden(bool buffering)
{
    m_pufferGemeldet = buffering;
    emit bufferingChanged(buffering);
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

} // namespace tolvek
