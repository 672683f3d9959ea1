#pragma once

#include "core/models/vod_item.h"
#include "core/playback/oeffnung.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tolvek {

class AdressPruefung;
class AdressWahl;
class BufferTuner;
class Clock;
class PlayerController;
class Scheduler;
class VodDetailState;

/// What the film player works with. Empty members take the program's own.
struct FilmPlayerUmgebung
{
    /// Makes the player on first use; empty: the engine player for films (`PlayerController::fuerFilm`).
    std::function<std::unique_ptr<PlayerController>()> controller;
    Clock *clock = nullptr;
    AdressWahl *adressWahl = nullptr;
    /// Asks whether the provider's server answers: true yes, false not reachable, none undecided. Empty: the
    /// account request of the page's access.
    std::function<QCoro::Task<std::optional<bool>>()> frageAdresse;
    /// Stores where the film was left; empty: the active profile's progress.
    std::function<QCoro::Task<>(qint64 id, std::chrono::milliseconds stelle, std::chrono::milliseconds dauer,
                                QString titel, std::optional<int> jahr)>
        speichern;
};

/// The film page's player: opens the active quality variant at the position the profile remembers, saves the
/// position while the film plays and marks it watched near its end, moves to another server of the provider when
/// the stream fails, reports a start that shows nothing within 15 seconds, switches variants at the current
/// position and, at the end of the film, asks the page to offer the next part. Deleting it saves the position
/// reached and releases the engine.
class FilmPlayerState : public QObject
{
    Q_OBJECT
public:
    using Dauer = std::chrono::milliseconds;

    /// Remembered positions and regular saves start above this.
    static constexpr Dauer kMindestStelle{30'000};
    /// A regular save needs the position to have moved this far since the last one.
    static constexpr Dauer kSpeicherSchritt{5'000};
    static constexpr qint64 kStartWaechterMs = 15'000;
    /// Position reports change what the page shows at most this often, and only while the control bar shows.
    static constexpr qint64 kAnzeigeAbstandMs = 500;

    /// `seite` is the page whose active variant plays and whose film the progress is saved under; `unterbau` the
    /// decoding-path flag the page was opened with.
    FilmPlayerState(VodDetailState &seite, bool unterbau, Scheduler &scheduler, FilmPlayerUmgebung umgebung = {},
                    QObject *parent = nullptr);
    ~FilmPlayerState() override;

    /// Makes and initialises the engine, sets the stored volume, then reports `bereit` and starts the film when
    /// the page was opened to play at once.
    QCoro::Task<> initPlayer();
    /// Starts the film after the sync check, at the remembered position when it is above 30 s, in full screen.
    QCoro::Task<> startPlayback();
    /// Stops the film after saving its position; the page shows its play button again.
    QCoro::Task<> stopPlayback();
    /// Plays `variante` instead of the active variant, at the current position when the film plays.
    QCoro::Task<> switchVariant(VodItem variante);
    /// Saves the resume point and asks the page to be replaced by itself with the other decoding path, playing
    /// at once.
    QCoro::Task<> unterbauWechseln();

    bool bereit() const { return m_bereit; }
    bool gestartet() const { return m_gestartet; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    /// Why a start showed nothing within 15 seconds.
    enum class Stillstand { bildNichtAbspielbar, startStall };

    /// The player's last error (masked); none while all is well.
    const std::optional<QString> &fehler() const { return m_fehler; }
    /// Why the start stands still; none while all is well.
    std::optional<Stillstand> stillstand() const { return m_stillstand; }
    Dauer position() const { return m_position; }
    Dauer dauer() const { return m_dauer; }
    bool vollbild() const { return m_vollbild; }
    void setVollbild(bool an);
    /// The control bar shows: position reports rebuild the time display.
    void setLeisteSichtbar(bool sichtbar) { m_leisteSichtbar = sichtbar; }
    bool unterbau() const { return m_unterbau; }
    /// The address the engine opened last.
    const std::optional<QString> &aktuelleAdresse() const { return m_aktuelleAdresse; }
    /// True from 92 % on, and for films over 20 minutes within the last 2 minutes.
    bool nearEnd() const;

    /// The player; null before `initPlayer`.
    PlayerController *player() const { return m_controller.get(); }
    /// Seeks within the film that plays.
    void seek(Dauer stelle);

signals:
    /// Something the page shows changed.
    void geaendert();
    /// The player is ready: the play button may act.
    void bereitGeworden();
    /// A start began: the page goes to full screen and shows its controls over the video.
    void wiedergabeGestartet();
    /// The film played to its end: the page offers the next part.
    void filmZuEnde();
    /// The page is to be replaced by a new one of `film` that plays at once with the decoding path `unterbau`.
    void neuStarten(const tolvek::VodItem &film, bool unterbau);

private:
    PlayerController &controller();
    QCoro::Task<> oeffne(QString adresse, std::optional<Dauer> startAt);
    void startWaechterScharf();
    QCoro::Task<> stillstandMelden();
    /// Moves the stream to another server after an error; false when it stays.
    QCoro::Task<bool> adressWechsel();
    QCoro::Task<> aufErsatz(QString ersatz, Dauer stelle);
    QCoro::Task<> onMovieEnd();
    void maybeSaveProgress();
    QCoro::Task<> sichern(Dauer stelle);
    /// Shows the engine's `text`, or the standstill `grund`, and keeps what was watched so far.
    void fehlerZeigen(std::optional<QString> text, std::optional<Stillstand> grund = std::nullopt);
    void fehlerLoeschen();

    void onDuration(Dauer dauer);
    void onPosition(Dauer position);
    void onPlaying(bool playing);
    void onBuffering(bool buffering);
    void onCompleted(bool completed);
    QCoro::Task<> onError(QString text);

    VodDetailState &m_seite;
    const bool m_unterbau;
    Scheduler &m_scheduler;
    FilmPlayerUmgebung m_umgebung;
    Clock &m_clock;
    AdressWahl &m_adressWahl;
    AdressPruefung *m_adressPruefung;

    std::shared_ptr<PlayerController> m_controller;
    std::unique_ptr<BufferTuner> m_tuner;
    Oeffnung m_oeffnung;

    bool m_bereit = false;
    bool m_gestartet = false;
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
    std::optional<QString> m_aktuelleAdresse;
    std::optional<Dauer> m_direktZiel;
    Dauer m_zuletztGesichert{0};
    bool m_fertigGesichert = false;
    SingleShot m_waechter;
    qint64 m_letzteAnzeigeMs = 0;
};

} // namespace tolvek
