#pragma once

#include "core/utils/single_shot.h"
#include "player/wiedergabe_basis.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class AdressWahl;
class Clock;
class PlayerController;
class Scheduler;
struct XtreamConfig;

/// What a film or episode player works with. Empty members take the program's own.
struct PlaybackUmgebung
{
    /// Makes the player on first use; empty: the engine player for films and episodes.
    std::function<std::unique_ptr<PlayerController>()> controller;
    Clock *clock = nullptr;
    AdressWahl *adressWahl = nullptr;
    /// Asks whether the provider's server answers: true yes, false not reachable, none undecided. Empty: the
    /// account request of the access.
    std::function<QCoro::Task<std::optional<bool>>()> frageAdresse;
};

/// The playback that the film and the episode player share, on the general `WiedergabeBasis`: opens a stream at a
/// start position (each opening makes late work of the ones before it stale), seeks to the start position when the
/// engine ignored it, moves the stream to another server of the provider when it fails, reports a start that shows
/// nothing within 15 seconds, shows errors masked and keeps what was watched so far, and passes position reports
/// on to the page at most every 500 ms while its control bar shows. One film plays at a time: another page's
/// start pauses it. What plays, where a moved stream reopens, how progress is saved and what its end means are the
/// players' own.
class PlaybackCore : public WiedergabeBasis
{
    Q_OBJECT
public:
    /// Remembered positions and regular saves start above this.
    static constexpr Dauer kMindestStelle{30'000};
    /// A regular save needs the position to have moved this far since the last one.
    static constexpr Dauer kSpeicherSchritt{5'000};
    static constexpr qint64 kStartWaechterMs = 15'000;
    /// Position reports change what the page shows at most this often, and only while the control bar shows.
    static constexpr qint64 kAnzeigeAbstandMs = 500;

    /// Why a start showed nothing within 15 seconds.
    enum class Stillstand { bildNichtAbspielbar, startStall };

    ~PlaybackCore() override;

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    Dauer position() const { return m_position; }
    Dauer dauer() const { return m_dauer; }
    bool vollbild() const { return m_vollbild; }
    void setVollbild(bool an);
    /// The control bar shows: position reports update the time display.
    void setLeisteSichtbar(bool sichtbar) { m_leisteSichtbar = sichtbar; }
    /// Seeks within what plays.
    void seek(Dauer stelle);
    /// Another page's player starts: what plays here pauses and keeps the position reached.
    void pausierenFuerAndere();

signals:
    /// Something the page shows changed.
    void geaendert();

protected:
    /// `zugang` is asked whether the provider's server answers when `umgebung` brings no question; `exohalf` is
    /// the decoding path the watchdog's line names.
    PlaybackCore(const XtreamConfig &zugang, bool exohalf, Scheduler &scheduler, PlaybackUmgebung umgebung,
                 QObject *parent);

    /// Whether something is current: errors move the stream, and the watchdog and the error save act, only then.
    virtual bool laeuft() const = 0;
    /// The title the address check and the watchdog's line name.
    virtual QString titel() const = 0;
    /// Where a stream that moved to another server reopens.
    virtual Dauer ersatzStelle() const = 0;
    /// Keeps `stelle` as the progress of what is current.
    virtual void stelleSichern(Dauer stelle) = 0;
    /// The player's rules after a position report (saves, offers); true when it announced a change itself.
    virtual bool nachPosition() = 0;
    /// The engine reports playing.
    virtual void spielBegonnen() = 0;
    /// The engine played what is current to its end.
    virtual void zuEnde() = 0;

    /// Subscribes to the engine, initialises it and sets the stored volume; false when it cannot play. A player
    /// without an engine says why on its error stream; any other failure's masked reason becomes the error.
    QCoro::Task<bool> playerEinrichten();
    /// A new start at `startAt`: position, duration, error and the direct-start check begin anew, in full screen.
    void startVorbereiten(std::optional<Dauer> startAt);
    /// Tells the buffer tuner a stream starts, opens `adresse` at `startAt` and arms the watchdog.
    QCoro::Task<> startOeffnen(QString adresse, std::optional<Dauer> startAt);
    /// Opens `adresse` at `startAt` instead of what plays, as a start of its own (another variant).
    QCoro::Task<> umOeffnen(QString adresse, Dauer startAt);
    /// Ends the watchdog and the opening and stops the engine; afterwards nothing plays and full screen is off.
    QCoro::Task<> anhalten();
    /// True (and the position noted as saved) when the position moved a save step since the last save.
    bool speicherSchrittErreicht();
    /// What plays has a duration and a position above the 30-s floor: it is worth keeping.
    bool stelleLohnt() const;
    /// The engine ended what plays short of its end (a cut connection, not the end of the film): a failure like an
    /// engine error, so the stream moves to another server at the position reached, or the reason shows and that
    /// position is kept.
    void abgebrochen();
    /// The start position of the last opening.
    std::optional<Dauer> oeffnungsStart() const { return m_oeffnungsStart; }
    /// The engine reported a duration since the last opening.
    bool stromLief() const { return m_stromLief; }
    /// The error text (masked) and the standstill reason; none while all is well.
    const std::optional<QString> &fehlerText() const { return m_fehler; }
    std::optional<Stillstand> stillstandsGrund() const { return m_stillstand; }

private:
    PlayerController &playerMachen();
    QCoro::Task<> oeffne(QString adresse, std::optional<Dauer> startAt);
    void startWaechterScharf();
    /// What is current shows neither picture nor duration, and no error or standstill is shown yet.
    bool stehtStill() const;
    /// A paused stream is not stuck: the watchdog rests until it plays again. True when it rests.
    bool waechterRuhtBeiPause();
    QCoro::Task<> stillstandMelden();
    /// Shows the position reached: the page updates its time display.
    void positionAnzeigen();
    /// Moves the stream to another server after an error; false when it stays.
    QCoro::Task<bool> adressWechsel();
    QCoro::Task<> aufErsatz(QString ersatz, Dauer stelle);
    /// Shows the engine's `text`, or the standstill `grund`, and keeps what was watched so far.
    void fehlerZeigen(std::optional<QString> text, std::optional<Stillstand> grund = std::nullopt);
    void fehlerLoeschen();

    void onDuration(Dauer dauer) override;
    void onPosition(Dauer position) override;
    void onPlaying(bool playing) override;
    void onBuffering(bool buffering) override;
    void onError(const QString &text) override;
    void onCompleted(bool fertig) override;
    /// An engine error, or a start cut short: the stream moves to another server, or the reason shows.
    QCoro::Task<> fehlerBehandeln(QString text);

    const bool m_exohalf;
    SingleShot m_waechter;
    /// Shows a position report that came too soon after the last update once the half second is over.
    SingleShot m_nachzug;

    bool m_playing = false;
    bool m_buffering = false;
    bool m_vollbild = false;
    bool m_leisteSichtbar = false;
    std::optional<QString> m_fehler;
    std::optional<Stillstand> m_stillstand;
    Dauer m_position{0};
    Dauer m_dauer{0};
    std::optional<Dauer> m_startZiel;
    std::optional<Dauer> m_oeffnungsStart;
    bool m_stromLief = false;
    /// The engine stopped playing after it played since the last opening: paused (by the user, or for another
    /// player) until it plays again.
    bool m_angehalten = false;
    /// The start watchdog waits for a paused stream: it starts anew when the stream plays again.
    bool m_waechterRuht = false;
    std::optional<Dauer> m_direktZiel;
    Dauer m_zuletztGesichert{0};
    qint64 m_letzteAnzeigeMs = 0;
};

} // namespace tolvek
