#pragma once

#include "core/player/player_messung.h"
#include "core/player/schwarzbild_waechter.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class PlayerRegistration;
class PlayerSettings;
class Scheduler;

/// What the engine reports once per stream, read at the first measurement after an open.
struct StreamFakten
{
    std::optional<QString> hwdecAktuell, hwdec, codec, width, height, fps, pixelFormat, primaries, gamma;
};

/// Watches one player's playback while it plays: measures the decoder on a schedule (after 5 s, then every
/// minute for three minutes, then every five), learns from the measurements which picture loads the
/// decoding path copes with, blocks HEVC decoded in software, and runs the 30-second picture watch. It
/// reads the engine only through the question it is given, so it runs without a player.
class PlaybackMonitor : public QObject
{
    Q_OBJECT
public:
    /// An engine property as trimmed text; none when the engine cannot answer or the text is empty.
    using Frage = std::function<std::optional<QString>(const QString &name)>;

    PlaybackMonitor(Frage frage, bool reliableDecode, std::shared_ptr<PlayerSettings> settings,
                    std::shared_ptr<PlayerRegistration> registration, Clock &clock, Scheduler &scheduler,
                    QObject *parent = nullptr);

    /// A new stream: its facts, the HEVC block and the black-picture judgement are forgotten. The learning
    /// baseline stays; a drop counter that restarted is recognised by the learning itself.
    void neuerStream();
    /// Playing starts the measuring and the picture watch; anything else ends both.
    void setPlaying(bool playing);
    void setBuffering(bool buffering) { m_buffering = buffering; }
    void setPosition(qint64 ms) { m_positionMs = ms; }
    /// The interface drew `count` frames.
    void bilderGezeichnet(int count);
    /// Ends all schedules for good (the player is disposed).
    void beenden();

    /// True while the last measurement found the decoder dropping frames with a full buffer.
    bool ueberlastet() const { return m_ueberlastet; }
    /// The last measurement of the learning; none before the first.
    std::optional<PlayerMessung> letzteMessung() const { return m_letzteMessung; }
    /// The decoding path, chosen once: "mediacodec" or "mediacodec-copy". Here it selects only which learned
    /// picture loads are read and written.
    QString pfadGewaehlt();
    const StreamFakten &fakten() const { return m_fakten; }

signals:
    /// HEVC is being decoded in software (once per stream): the player stops the stream and reports it.
    void hevcOhneGpu();

private:
    void messenPlanen(int ms);
    void messen();
    void lerne(std::optional<double> fps, std::optional<int> width, std::optional<int> height,
               std::optional<qint64> drops);
    QString pfadSchluessel();
    void wacheStarten();
    void wacheBeenden();
    void wachePlanen();
    void fensterNeu();
    qint64 jetztMs() const;

    Frage m_frage;
    bool m_reliableDecode;
    std::shared_ptr<PlayerSettings> m_settings;
    std::shared_ptr<PlayerRegistration> m_registration;
    Clock &m_clock;
    Scheduler &m_scheduler;
    bool m_beendet = false;

    bool m_playing = false;
    bool m_buffering = false;
    std::optional<qint64> m_positionMs;

    StreamFakten m_fakten;
    bool m_hevcGestoppt = false;
    bool m_messenLaeuft = false;
    int m_messLaeufe = 0;
    quint64 m_messPlan = 0;

    SchwarzbildWaechter m_waechter;
    bool m_wacheAktiv = false;
    quint64 m_wachePlan = 0;
    int m_bilder = 0;
    std::optional<qint64> m_fensterStartMs;
    qint64 m_fensterPositionMs = 0;

    QString m_pfadGewaehlt;
    std::optional<qint64> m_vorigeDrops;
    std::optional<qint64> m_vorigeMessungMs;
    bool m_ueberlastet = false;
    std::optional<double> m_vorratSekunden;
    std::optional<PlayerMessung> m_letzteMessung;
};

} // namespace tolvek
