#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "core/utils/single_shot.h"
#include "features/live/live_uebergabe.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class AdressWahl;
class Clock;
class EpgRepository;
class PictureMotion;
class PlayerController;
class Scheduler;

/// What the preview works with. Empty members take the program's own.
struct LivePreviewUmgebung
{
    /// Makes the player at the first start after a stop; empty: the engine player for live use.
    std::function<std::shared_ptr<PlayerController>()> controller;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    AdressWahl *adressWahl = nullptr;
    EpgRepository *epg = nullptr;
    /// Whether the application is in the background; empty: the player registry's flag.
    std::function<bool()> imHintergrund;
};

/// The preview beside the live channel list without its widgets: plays the channel the user rests on in a
/// small picture (one player kept across channels, a fixed 4-second buffer, no retries) and holds that
/// channel's programme. Whether its picture moves is `PictureMotion`'s, as in the full player. Deleting it stops and
/// disposes the player.
class LivePreviewPane : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRuheMs = 750;
    static constexpr qint64 kKeinBildMs = 8'000;
    static constexpr qint64 kMinuteMs = 60'000;
    static constexpr int kPufferSecs = 4;
    static constexpr int kFolgende = 3;

    /// What the picture area shows, in this order of precedence.
    /// `Aus`: the performance automatic has switched previews off (level 2 and above).
    enum class Bild { Video, NichtMoeglich, Warten, Logo, Aus };

    explicit LivePreviewPane(LivePreviewUmgebung umgebung = {}, QObject *parent = nullptr);
    ~LivePreviewPane() override;

    /// The live screen's inputs: the chosen channel, the variant actually opened (absent: the channel) and
    /// whether the preview shall play. The preview reacts only when a stream id or the flag changed.
    void setInputs(std::optional<LiveChannel> channel, std::optional<LiveChannel> playChannel, bool active);

    const std::optional<LiveChannel> &channel() const { return m_channel; }
    bool active() const { return m_active; }
    /// The player; none before the first start and after a stop.
    PlayerController *player() const { return m_player.get(); }
    /// The channel whose stream was last opened; kept after the no-picture check so it is not tried again.
    std::optional<qint64> playingId() const { return m_playingId; }
    /// The channel the video view is shown for.
    std::optional<qint64> shownId() const { return m_shownId; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    /// The last start failed because the channel's source (a portal) made no address of its stream.
    bool quelleFehlt() const;
    /// After `quelleFehlt`: starts the chosen channel again at once. Does nothing otherwise.
    void nochmalVersuchen();
    bool starting() const { return m_starting; }
    /// Finished when the start on its way has ended (at once when none is); also when the pane goes.
    QFuture<void> startEnde();
    /// The stream opened for the chosen channel has delivered its first picture or sound.
    bool geliefert() const { return m_delivered; }

    /// Gives the full-screen player the stream of the chosen channel when it plays and has delivered; the preview
    /// then holds no player until it starts again. None otherwise: the preview keeps what it has.
    std::optional<LiveUebergabe> uebergeben();

    Bild bild() const;
    /// The ring over the picture: from the open of the chosen channel's stream until its frames follow one another,
    /// and whenever they stop following (a stall).
    bool ring() const;
    /// The preview plays the chosen channel (the full-screen hint and the stop button show then).
    bool spieltGewaehlten() const;

    /// The chosen channel's programme; empty while its request runs.
    const QList<EpgEntry> &programm() const { return m_programm; }
    bool programmLaedt() const { return m_programmLaedt; }
    std::optional<EpgEntry> laufend() const;
    QList<EpgEntry> folgende() const;
    Clock &clock() const { return *m_clock; }

signals:
    /// The shown state changed.
    void geaendert();

private:
    struct Start
    {
        LiveChannel channel;
        std::optional<LiveChannel> playChannel;
    };

    void sync();
    QCoro::Task<> start(Start wunsch);
    void startBeendet();
    QCoro::Task<> stop();
    void gateMelden(bool on);
    void lieferungAbwarten(PlayerController *player, const LiveChannel &channel);
    /// Ends the subscriptions to the player's reports.
    void abmelden();
    void keinBild(const LiveChannel &channel, PlayerController *player);
    void spielerFehler(const QString &text);
    bool imHintergrund() const;
    std::shared_ptr<PlayerController> neuerPlayer() const;
    void neuBauen();
    QCoro::Task<> programmLaden(quint64 nr, qint64 primary, qint64 fallback);
    void minute();

    LivePreviewUmgebung m_umgebung;
    Clock *m_clock;
    Scheduler *m_scheduler;
    AdressWahl *m_adressWahl;
    EpgRepository *m_epg;

    std::optional<LiveChannel> m_channel;
    std::optional<LiveChannel> m_playChannel;
    bool m_active = false;

    std::shared_ptr<PlayerController> m_player;
    std::optional<qint64> m_playingId;
    std::optional<qint64> m_shownId;
    std::optional<QString> m_errorText;
    bool m_starting = false;
    /// The start asked for while another ran; the last one wins.
    std::optional<Start> m_naechsterStart;
    QList<std::shared_ptr<QPromise<void>>> m_startEnden;
    bool m_counted = false;
    int m_generation = 0;
    bool m_delivered = false;
    QMetaObject::Connection m_lieferung;
    QMetaObject::Connection m_fehler;
    QMetaObject::Connection m_bilder;
    QMetaObject::Connection m_puffer;
    PictureMotion *m_bewegung;
    QPointer<PlayerController> m_abonniert;
    /// The channel whose stream the player opens or plays now; its errors end the preview at once.
    std::optional<LiveChannel> m_offenFuer;
    /// The variant and the address of the stream the last open of the chosen channel opened.
    std::optional<LiveChannel> m_offeneVariante;
    QString m_offeneAdresse;
    /// Counts the opens; the number of the open an error ended.
    int m_oeffnungNr = 0;
    std::optional<int> m_gescheitertNr;
    std::optional<int> m_geloggteStufe;

    QList<EpgEntry> m_programm;
    bool m_programmLaedt = false;
    quint64 m_programmNr = 0;
    bool m_imAufbau = false;

    SingleShot m_ruhe;
    SingleShot m_keinBildUhr;
    SingleShot m_minutenUhr;
};

} // namespace tolvek
