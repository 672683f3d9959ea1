#pragma once

#include "core/playback/registrierter_player.h"
#include "core/player/player_messung.h"
#include "player/bild_format.h"
#include "player/player_tracks.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace tolvek {

class PlayerTexte;

/// Raised by operations that need the engine when it does not exist (before init or after dispose).
class PlayerZustandsFehler : public std::logic_error
{
public:
    PlayerZustandsFehler();
};

/// Raised by `open` for an address this player may not open.
class PlayerAdressFehler : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Raised by `open` when the source of a wrapped address (a portal) makes no playable address of it: nothing was
/// opened, and the stream before it no longer plays. Its text is `kQuelleAntwortetNicht` or `kQuelleOhneAdresse`;
/// the source's own reason is in the log.
class PlayerQuellenFehler : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The source could not be reached or did not answer in time.
inline constexpr char kQuelleAntwortetNicht[] = "QUELLE_ANTWORTET_NICHT";
/// The source answered, but with no address for the stream.
inline constexpr char kQuelleOhneAdresse[] = "QUELLE_OHNE_ADRESSE";

/// The one interface every screen plays through. Operations are tasks; the event streams are signals.
/// A screen creates its player, calls `init` once, opens streams, stops them and finally calls `dispose`.
/// Operations that need the engine raise `PlayerZustandsFehler` before `init` and after `dispose`;
/// engine errors never raise but arrive filtered on `error`.
class PlayerController : public RegistrierterPlayer
{
    Q_OBJECT
public:
    using Dauer = std::chrono::milliseconds;

    using RegistrierterPlayer::RegistrierterPlayer;

    /// The player for films, episodes and files: not live, with the safe decoder the settings choose for films.
    static std::unique_ptr<PlayerController> fuerFilm();

    /// True for players made for live streams.
    bool live() const override = 0;
    /// The buffer length in seconds the player started with; later buffer changes leave it alone.
    virtual int bufferSecs() = 0;

    /// Makes the engine. When it cannot be made (its libraries missing or broken) the reason arrives on `error`
    /// and the player stays without one.
    virtual QCoro::Task<void> init() = 0;
    /// Opens a stream; does nothing while the application is in the background. `startAt` above zero
    /// positions there once the engine has opened the stream.
    virtual QCoro::Task<void> open(QString address, QMap<QString, QString> headers = {}, bool play = true,
                                   std::optional<Dauer> startAt = std::nullopt) = 0;
    virtual QCoro::Task<void> play() = 0;
    QCoro::Task<void> pause() override = 0;
    virtual QCoro::Task<void> playOrPause() = 0;
    QCoro::Task<void> stop() override = 0;
    virtual QCoro::Task<void> seek(Dauer position) = 0;
    /// 0 to 100.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    /// Clamped to 3..120 seconds.
    virtual QCoro::Task<void> setBufferSecs(int seconds) = 0;
    /// An unknown id does nothing.
    virtual QCoro::Task<void> setAudioTrack(QString id) = 0;
    /// None switches subtitles off; an unknown id does nothing.
    virtual QCoro::Task<void> setSubtitleTrack(std::optional<QString> id) = 0;
    /// Failures are ignored.
    virtual QCoro::Task<void> setDeinterlace(bool on) = 0;
    virtual QCoro::Task<std::optional<bool>> isInterlaced() = 0;
    /// None while no picture height is known or the engine cannot answer.
    virtual QCoro::Task<std::optional<VideoInfo>> videoInfo() = 0;
    /// None while the video codec is unknown or not one this system names.
    virtual QCoro::Task<std::optional<BildFormat>> bildFormat() = 0;
    /// Releases the engine and ends all streams; the player is unusable afterwards.
    virtual QCoro::Task<void> dispose() = 0;
    /// A new video view of this player; the caller owns it. With `showControls` false the subtitles also
    /// keep out of the picture border.
    virtual QWidget *buildVideo(bool showControls = true) = 0;

    /// The last track list sent, which a new listener of `tracksChanged` takes first.
    virtual std::optional<PlayerTracks> tracks() const = 0;
    /// True while the last measurement found decoding, not the connection, limiting playback; players
    /// that do not measure say false.
    virtual bool pictureIsBottleneck() const { return false; }

signals:
    // `playingChanged` is declared by `RegistrierterPlayer`.
    void completed(bool completed);
    void positionChanged(std::chrono::milliseconds position);
    /// The position of each frame the engine shows, as it comes (`positionChanged` sends at most four a second), for
    /// telling whether the picture moves.
    void framePosition(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void bufferingChanged(bool buffering);
    /// A fatal error text with credentials masked, or the code "HEVC_OHNE_GPU".
    void error(const QString &text);
    void tracksChanged(const tolvek::PlayerTracks &tracks);
    /// The title a radio stream announces (players made to watch titles only).
    void nowPlaying(const std::optional<QString> &title);
    /// Once per open, when the stream first delivers picture or sound.
    void liefert();
};

/// The text to show for a player error: the localized message for "HEVC_OHNE_GPU", else the text itself.
QString fehlerAnzeige(const PlayerTexte &texte, const QString &fehler);

/// What kind of failure an engine error line reports, as the user is told it.
enum class PlayerFehlerArt {
    hevcOhneGpu,          ///< "HEVC_OHNE_GPU": the picture needs a decoder this device lacks
    quelleAntwortetNicht, ///< `kQuelleAntwortetNicht`: the source of the stream's address (a portal) did not answer
    keineVerbindung,      ///< the server could not be reached (name, route, time-out, connection lost)
    abgelehnt,            ///< the server refused the connection or the stream (refused, 401, 403)
    nichtGefunden,        ///< the server has no such stream (404)
    nichtAbspielbar,      ///< anything else: the stream came but cannot be played
};

/// The kind of an engine error line such as "ffmpeg: tcp: Connection to tcp://... failed: Connection refused".
PlayerFehlerArt playerFehlerArt(const QString &fehler);

/// True when the error reports a black picture ("VIDEO_DECODING_STALLED").
bool istSchwarzbild(const QString &fehler);

/// True for the text of a `PlayerQuellenFehler`: the stream's source made no address of it.
bool istQuellenAusfall(const QString &fehler);

/// Where to resume: a position under 10 seconds gives the fallback when there is one.
std::chrono::milliseconds rettungsStelle(std::chrono::milliseconds position,
                                         std::optional<std::chrono::milliseconds> fallback);

/// Where to continue after a switch of address or variant.
std::chrono::milliseconds wechselStelle(bool keep, std::chrono::milliseconds position,
                                        std::optional<std::chrono::milliseconds> fallback);

/// Whether a picture format can be decoded in hardware: yes, no or unknown (none).
using HardwareFrage = std::function<std::optional<bool>(const QString &mime, bool zehnBit)>;

/// True when the picture is too heavy for this device: the decoder inventory says it cannot decode it in
/// hardware and the picture exceeds 2,500,000 pixels. Without an inventory the answer is unknown, so false.
QCoro::Task<bool> bildFormatUeberfordert(PlayerController &player, HardwareFrage hardware = {});

} // namespace tolvek
