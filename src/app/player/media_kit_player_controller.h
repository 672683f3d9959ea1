#pragma once

#include "player/player_controller.h"

#include "player/schwarzbild_waechter.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace tolvek {

class EngineRenderer;
class LieferBeleg;
class PlayerEngine;
class PlayerUmgebung;
class VideoView;

/// Which addresses a player may open: network streams, or local files for the file player.
enum class PlayerAdressen { Netz, Lokal };

/// The construction flags of the engine player.
struct MediaKitPlayerOptionen
{
    bool live = false;
    bool reliableDecode = false;
    bool titelBeobachten = false;
    PlayerAdressen adressen = PlayerAdressen::Netz;
    std::shared_ptr<PlayerUmgebung> umgebung; ///< none: `PlayerUmgebung::standard()`
};

/// The player on the media engine libmpv. Engine events are drained on the thread that owns the player;
/// the player adds what the engine lacks: refusal in the background, wrapped addresses, the user agent,
/// buffer sizing, an error filter that lets only fatal errors through, the delivery receipt, the reduced
/// track list, radio titles and a note on unexpected backward jumps.
class MediaKitPlayerController : public PlayerController
{
    Q_OBJECT
public:
    using Adressen = PlayerAdressen;
    using Optionen = MediaKitPlayerOptionen;

    explicit MediaKitPlayerController(Optionen optionen = {}, QObject *parent = nullptr);
    ~MediaKitPlayerController() override;

    bool live() const override { return m_optionen.live; }
    bool reliableDecode() const { return m_optionen.reliableDecode; }
    /// The start buffer in seconds, fixed on first use from the buffer settings.
    int bufferSecs();
    /// True while the last measurement found the decoder dropping frames with a full buffer.
    bool ueberlastet() const { return m_ueberlastet; }
    /// The last measurement of the picture-load learning; none before the first.
    std::optional<PlayerMessung> letzteMessung() const { return m_letzteMessung; }
    /// The decoding path, chosen once: "mediacodec" or "mediacodec-copy". Here it selects only which
    /// learned picture loads are read and written.
    QString pfadGewaehlt();
    bool spielt() const { return m_playing; }
    /// The subtitle text the engine shows now; empty when none.
    QString untertitelText() const { return m_untertitel; }

    /// For the video view: a renderer in the current OpenGL context, which switches the engine's picture
    /// on; none before init, after dispose or while another view renders.
    std::unique_ptr<EngineRenderer> rendererOeffnen(VideoView *view);
    /// For the video view, before it frees its renderer: switches the engine's picture off.
    void rendererSchliessen(VideoView *view);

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
    QWidget *buildVideo(bool showControls = true) override;

    std::optional<PlayerTracks> tracks() const override { return m_tracks; }

signals:
    /// Internal: the engine finished (or gave up) loading the stream of open number `nr`.
    void ladenBeendet(quint64 nr);
    void untertitelGeaendert(const QString &text);
    /// The player is being disposed; its views let go of the engine now.
    void entsorgt();

private:
    PlayerEngine &engine() const;
    void optionenSetzen();
    void pufferSetzen(int seconds);
    void beobachten();
    void ereignisseAbholen();
    void eigenschaftGeaendert(const QString &name, const QVariant &value);
    void ladenAbbrechen();
    void festeAngabenVergessen();
    void pruefeAdresse(const QString &address) const;
    void emitTracks();
    bool angelesen() const;
    void fehlerEingang(const QString &text);
    void naechsterFehler();
    void positionEingang(double seconds);
    void titelPruefen();
    std::optional<QString> frage(const QString &name) const;
    void entsorgen();
    void messenStarten();
    void messenBeenden();
    void messenPlanen(int ms);
    void messePlayer();
    void lerne(std::optional<double> fps, std::optional<int> width, std::optional<int> height,
               std::optional<qint64> drops);
    QString pfadSchluessel();
    void bildWacheStarten();
    void bildWacheBeenden();
    void bildWachePlanen();
    void fensterNeu();

    Optionen m_optionen;
    std::shared_ptr<PlayerUmgebung> m_umgebung;
    std::unique_ptr<PlayerEngine> m_engine;
    LieferBeleg *m_beleg;
    bool m_initialisiert = false;
    bool m_entsorgt = false;
    int m_bufferSecs = 0;

    bool m_playing = false;
    bool m_buffering = false;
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

    QStringList m_fehler;
    bool m_fehlerWartet = false;

    /// What the engine reports once per stream, read at the first measurement after an open.
    struct Fakten
    {
        std::optional<QString> hwdecAktuell, hwdec, codec, width, height, fps, pixelFormat, primaries, gamma;
    };
    Fakten m_fakten;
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

    QPointer<VideoView> m_ansicht;
    QString m_untertitel;

    quint64 m_ladeNr = 0;
    bool m_ladeOffen = false;
    bool m_ladeGestartet = false;
    std::optional<qint64> m_ladeEintrag;
};

} // namespace tolvek
