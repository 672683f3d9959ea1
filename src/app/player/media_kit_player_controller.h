#pragma once

#include "player/player_controller.h"

#include "core/player/player_services.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>

template <typename T> class QFuture;
template <typename T> class QPromise;

namespace tolvek {

class EngineRenderer;
struct EngineEvent;
struct ProviderError;
class LieferBeleg;
class PlaybackMonitor;
class PlayerEngine;
class VideoView;

/// Which addresses a player may open: network streams; local files; or the network shares of the private
/// library (http, https and ftp addresses with a host).
enum class PlayerAdressen { Netz, Lokal, Bibliothek };

/// The construction flags of the engine player.
struct MediaKitPlayerOptionen
{
    bool live = false;
    bool reliableDecode = false;
    bool titelBeobachten = false;
    PlayerAdressen adressen = PlayerAdressen::Netz;
    /// The demuxer reads through the file protocol alone (a player of single local files).
    bool nurDateiProtokoll = false;
    PlayerServices services; ///< empty members: the program's own
};

/// The player on the media engine libmpv. Engine events are drained on the thread that owns the player;
/// the player adds what the engine lacks: refusal in the background, wrapped addresses, the user agent,
/// buffer sizing, an error filter that lets only failed streams through and tells a missing sound output apart, the
/// delivery receipt, the reduced track list, radio titles and a note on unexpected backward jumps. Measuring, learning
/// and the picture watch are its `PlaybackMonitor`'s.
class MediaKitPlayerController : public PlayerController
{
    Q_OBJECT
public:
    using Adressen = PlayerAdressen;
    using Optionen = MediaKitPlayerOptionen;

    /// Position updates reach listeners at most this often.
    static constexpr int kPositionAbstandMs = 250;
    /// How long a failed file waits before it is judged.
    static constexpr int kFehlerFristMs = 1200;
    /// After a line of the engine's trouble: how long from its start an open may show neither picture, sound nor
    /// playback before that trouble is the stream's failure. Twice the engine's network time-out, after which a
    /// stream that does not come has ended with an error anyway.
    static constexpr int kOeffnenFristMs = 10'000;
    /// A position that moves by more than this at once has jumped; playback moves in smaller steps.
    static constexpr qint64 kSprungMs = 2'000;

    explicit MediaKitPlayerController(Optionen optionen = {}, QObject *parent = nullptr);
    ~MediaKitPlayerController() override;

    bool live() const override { return m_optionen.live; }
    bool reliableDecode() const { return m_optionen.reliableDecode; }
    /// The start buffer in seconds, fixed on first use from the buffer settings.
    int bufferSecs() override;
    /// True while the last measurement found the decoder dropping frames with a full buffer.
    bool pictureIsBottleneck() const override;
    /// The last measurement of the picture-load learning; none before the first.
    std::optional<PlayerMessung> letzteMessung() const;
    /// The decoding path, chosen once: "mediacodec" or "mediacodec-copy".
    QString pfadGewaehlt();
    /// Playing means neither paused nor idle.
    bool spielt() const { return m_playing; }
    /// The subtitle text the engine shows now; empty when none.
    QString untertitelText() const { return m_untertitel; }

    /// For the video view: a renderer in the current OpenGL context, which switches the engine's picture
    /// on; none before init, after dispose or while another view renders.
    std::unique_ptr<EngineRenderer> rendererOeffnen(VideoView *view);
    /// For the video view, before it frees its renderer: switches the engine's picture off.
    void rendererSchliessen(VideoView *view);
    /// For the video view, when the engine has a picture to show: the delivery receipt learns the picture's width
    /// and the sound's sample rate from the engine now, not only from the engine's later report of them.
    void angabenNachsehen();
    /// For the video view, when a new picture of the engine reached the screen: `framePosition` follows what the user
    /// sees while a view renders, not the engine, which under load moves on before the picture does.
    void bildGezeigt();

    QCoro::Task<void> init() override;
    QCoro::Task<void> open(QString address, QMap<QString, QString> headers = {}, bool play = true,
                           std::optional<Dauer> startAt = std::nullopt) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> playOrPause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(Dauer position) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> setBufferSecs(int seconds) override;
    QCoro::Task<void> setAudioTrack(QString id) override;
    QCoro::Task<void> setSubtitleTrack(std::optional<QString> id) override;
    QCoro::Task<void> setDeinterlace(bool on) override;
    QCoro::Task<std::optional<bool>> isInterlaced() override;
    QCoro::Task<std::optional<VideoInfo>> videoInfo() override;
    QCoro::Task<std::optional<BildFormat>> bildFormat() override;
    QCoro::Task<void> dispose() override;
    /// Raises the state error before init and after dispose.
    QWidget *buildVideo(bool showControls = true) override;

    std::optional<PlayerTracks> tracks() const override { return m_tracks; }

signals:
    void untertitelGeaendert(const QString &text);
    /// The player is being disposed; its views let go of the engine now.
    void entsorgt();

private:
    PlayerEngine &engine() const;
    /// Makes, sets up and starts the engine; the reason for the user when that fails.
    QString engineStarten(std::unique_ptr<PlayerEngine> neu);
    void engineFehlt(const QString &grund);
    /// Gives the engine its start options; the name of a safety option it refused, else empty.
    QString optionenSetzen();
    void pufferSetzen(int seconds);
    QFuture<void> ladenBeginnen();
    void ladenBeenden();
    void festeAngabenVergessen();
    bool adresseErlaubt(const QString &address) const;
    [[noreturn]] void ablehnen(const QString &address);
    /// The source of a wrapped address made none: the stream before stops and `open` fails with the kind of
    /// `grund`.
    [[noreturn]] void quelleOhneAdresse(const ProviderError &grund);
    void anhaltenIntern();

    // Following the engine: its properties, events and log lines (media_kit_player_beobachtung.cpp).
    void beobachten();
    void ereignisseAbholen();
    void eigenschaftGeaendert(const QString &name, const QVariant &value);
    void spielZustand();
    void emitTracks();
    bool angelesen() const;
    void engineMeldung(const QString &text);
    void fristPruefen(int zaehler);
    void dateiGescheitert(const EngineEvent &ende);
    void tonFehlt(const QString &anlass);
    void naechsterFehler();
    void positionEingang(double seconds);
    void pufferMelden(bool buffering);
    void positionMelden();
    void titelPruefen();

    void hevcStoppen();
    std::optional<QString> frage(const QString &name) const;
    void angabenAnfragen();
    void entsorgen();

    Optionen m_optionen;
    PlayerServices m_services;
    std::unique_ptr<PlayerEngine> m_engine;
    LieferBeleg *m_beleg;
    PlaybackMonitor *m_monitor;
    bool m_initialisiert = false;
    bool m_entsorgt = false;
    int m_bufferSecs = 0;
    /// A drain of the engine's events is already queued; wake-ups in between add nothing.
    std::atomic<bool> m_abholungGeplant = false;

    // The engine starts paused and idle.
    bool m_pausiert = true;
    bool m_leerlauf = true;
    bool m_playing = false;
    bool m_buffering = false;
    /// The last value sent on `bufferingChanged`.
    bool m_pufferGemeldet = false;
    /// Where the picture stood when the engine began to wait for data; a position past it means frames flow.
    std::optional<qint64> m_standBeiMs;
    std::optional<int> m_breite;
    std::optional<int> m_abtastrate;
    double m_dauerSekunden = 0;
    QVariantList m_rohSpuren;
    QString m_aid;
    QString m_sid;

    std::optional<PlayerTracks> m_tracks;
    QString m_trackSignatur;
    std::optional<QString> m_letzterTitel;
    std::optional<qint64> m_letztePositionMs;
    /// The target of a seek asked for that the position has not reached yet: the jump there is no surprise.
    std::optional<qint64> m_sprungZielMs;
    std::optional<qint64> m_gemeldetePositionMs;
    std::optional<qint64> m_positionGemeldetUm;
    bool m_positionNachzug = false;

    /// An engine error waiting to be judged, with the receipt's counter it arrived under and whether that
    /// counter belonged to an open stream (not to a stop).
    struct Fehler
    {
        QString text;
        int zaehler;
        bool imStream;
    };
    QList<Fehler> m_fehler;
    bool m_fehlerWartet = false;
    bool m_streamOffen = false;
    std::optional<int> m_fehlerGezeigtFuer;
    /// The engine's first line of trouble during an open, with the receipt's counter of that open.
    struct Grund
    {
        QString text;
        int zaehler;
    };
    std::optional<Grund> m_grund;
    qint64 m_oeffnenUm = 0; ///< when the running open began, monotonic
    bool m_ohneTonGemeldet = false;

    QPointer<VideoView> m_ansicht;
    QString m_untertitel;

    quint64 m_ladeNr = 0;
    std::unique_ptr<QPromise<void>> m_laden;
    bool m_ladeGestartet = false;
    /// The engine loaded the file of the running open (it did not end before).
    bool m_ladeGeladen = false;
    std::optional<qint64> m_ladeEintrag;
};

} // namespace tolvek
