#pragma once

#include "player/player_controller.h"

#include <QStringList>
#include <memory>

namespace tolvek::test {

/// A player scripted by the test: it records every call as a line ("open <address>", "setBufferSecs 8"),
/// answers the questions with the values set here and sends the player's events on demand. `halten` makes
/// the named operation ("init", "open", "videoInfo", "isInterlaced", "bildFormat") wait until `freigeben` of
/// that name.
class FakePlayerController final : public PlayerController
{
    Q_OBJECT
public:
    explicit FakePlayerController(bool live = true, QObject *parent = nullptr);
    ~FakePlayerController() override;

    /// Shared so that the test can read it after the player was released.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    int startBuffer = 30;
    std::optional<VideoInfo> videoInfoAntwort;
    std::optional<bool> interlacedAntwort;
    std::optional<BildFormat> bildFormatAntwort;
    /// What `pictureIsBottleneck` answers.
    bool engpass = false;

    /// Operations ("init", "open") that raise `std::runtime_error` with the given text, after waiting if held.
    QMap<QString, QString> fehler;
    /// `open` refuses every address with this reason (`PlayerAdressFehler`).
    std::optional<QString> ablehnen;
    /// `open` finds no address for any, with this code (`PlayerQuellenFehler`), as when a portal makes none.
    std::optional<QString> ohneAdresse;
    /// `init` finds no engine: the reason comes on `error` on the next turn of the event loop, and every
    /// operation that needs the engine raises `PlayerZustandsFehler`.
    std::optional<QString> ohneEngine;

    /// Operations that wait for `freigeben`.
    void halten(const QString &operation) { m_gehalten.append(operation); }
    /// Lets every waiting call of `operation` go on, and later ones run at once.
    void freigeben(const QString &operation);
    /// The addresses handed to `open`, in order.
    QStringList opened() const;
    /// The addresses of the opens that do not play at once, in order.
    QStringList angehaltenGeoeffnet;
    /// The start positions handed to `open`, in order (none for an open at the start).
    QList<std::optional<Dauer>> startStellen;

    void sendPlaying(bool playing) { emit playingChanged(playing); }
    void sendBuffering(bool buffering) { emit bufferingChanged(buffering); }
    void sendCompleted() { emit completed(true); }
    void sendError(const QString &text) { emit error(text); }
    void sendDuration(Dauer duration) { emit durationChanged(duration); }
    void sendPosition(Dauer position) { emit positionChanged(position); }
    void sendFramePosition(Dauer position) { emit framePosition(position); }
    void sendLiefert() { emit liefert(); }
    void sendTracks(const PlayerTracks &tracks);

    bool live() const override { return m_live; }
    int bufferSecs() override { return startBuffer; }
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
    bool pictureIsBottleneck() const override { return engpass; }

signals:
    void freigegeben(const QString &operation);

private:
    QCoro::Task<> warten(QString operation);
    void werfen(const QString &operation) const;
    void brauchtEngine() const;

    bool m_live;
    QStringList m_gehalten;
    std::optional<PlayerTracks> m_tracks;
};

} // namespace tolvek::test
