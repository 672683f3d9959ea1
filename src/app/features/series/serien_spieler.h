#pragma once

#include "core/models/episode.h"
#include "core/models/series_details.h"
#include "core/models/series_item.h"
#include "core/playback/oeffnung.h"
#include "core/utils/single_shot.h"
#include "core/xtream/xtream_config.h"
#include "features/series/episoden_spieler.h"

#include <QCoro/QCoroTask>
#include <QObject>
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

/// What the episode player works with. Empty members take the program's own.
struct SerienSpielerUmgebung
{
    /// Makes the player on first use; empty: the engine player for films and episodes.
    std::function<std::unique_ptr<PlayerController>()> controller;
    Clock *clock = nullptr;
    AdressWahl *adressWahl = nullptr;
    /// Asks whether the provider's server answers; empty: the account request of the access.
    std::function<QCoro::Task<std::optional<bool>>()> frageAdresse;
};

/// The episode player of the series page: opens an episode at the position the profile remembers, saves the
/// position while it plays, marks it watched at its end and moves on to the next episode (by itself at the end, or
/// earlier through the next-episode offer), moves to another server of the provider when the stream fails, and
/// reports a start that shows nothing within 15 seconds. Deleting it saves the position reached and releases the
/// engine.
class SerienSpieler : public QObject, public EpisodenSpieler
{
    Q_OBJECT
public:
    using Dauer = std::chrono::milliseconds;

    /// Remembered positions and saves start above this.
    static constexpr Dauer kMindestStelle{30'000};
    static constexpr Dauer kSpeicherSchritt{5'000};
    /// Within this much of the end, a stopped engine counts as the episode's end.
    static constexpr Dauer kEndeRest{2'000};
    /// The next episode is offered from 92 % on or within the last 120 seconds, whatever the length.
    static constexpr double kNaheAnteil = 0.92;
    static constexpr Dauer kNaheRest{120'000};
    static constexpr qint64 kStartWaechterMs = 15'000;
    static constexpr qint64 kAnzeigeAbstandMs = 500;

    /// `details` answers the page's details, in which the next episode is looked for.
    SerienSpieler(SeriesItem series, XtreamConfig zugang, std::function<SeriesDetails()> details, Scheduler &scheduler,
                  SerienSpielerUmgebung umgebung = {}, QObject *parent = nullptr);
    ~SerienSpieler() override;

    QCoro::Task<bool> einrichten() override;
    QCoro::Task<> spielen(Episode folge) override;
    std::optional<Episode> aktuelleFolge() const override { return m_folge; }
    std::optional<QString> fehler() const override { return m_fehler; }

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    Dauer position() const { return m_position; }
    Dauer dauer() const { return m_dauer; }
    bool vollbild() const { return m_vollbild; }
    void setVollbild(bool an);
    void seek(Dauer stelle);
    /// The control bar shows: position reports update the time display.
    void setLeisteSichtbar(bool sichtbar) { m_leisteSichtbar = sichtbar; }

    /// The episode after the current one: a higher number in its season, else the lowest of the next season that
    /// has episodes.
    std::optional<Episode> naechsteFolge() const;
    /// Whether the next episode is offered now.
    bool zeigeNaechsteFolge() const;
    bool nearEnd() const;
    /// The offer is dismissed until the next episode starts.
    void bingeAbbrechen();
    /// Marks the current episode watched (once) and moves on (once): to the next episode, or after the last one to
    /// its message and a stop.
    QCoro::Task<> finishEpisode();
    /// Saves the position and stops; the episode is no longer current.
    QCoro::Task<> stopPlayback();

    /// A new video view of the player; null before the player is made. The caller owns it.
    QWidget *buildVideo();
    PlayerController *controller() const { return m_controller.get(); }

signals:
    void geaendert();
    /// An episode starts: the page goes to full screen with the focus on the picture.
    void gestartet();
    /// Playback ended; the focus goes back to the row of `folgenId` (0 for none).
    void gestoppt(qint64 folgenId);
    /// The next-episode offer appeared: it takes the focus.
    void naechsteFolgeErschienen();
    /// The first playing report since the page opened.
    void erstesSpielen();

private:
    PlayerController &spieler();
    QCoro::Task<> oeffne(QString adresse, std::optional<Dauer> startAt);
    void startWaechterScharf();
    QCoro::Task<> stillstandMelden();
    QCoro::Task<bool> adressWechsel();
    QCoro::Task<> aufErsatz(QString ersatz, Dauer stelle);
    /// Saves the position after a move of 5 s; within the last 2 s of a stopped engine it finishes the episode
    /// instead, unless `amEndeWeiter` is off. Nothing once the episode was recorded as watched.
    void maybeSaveProgress(bool amEndeWeiter = true);
    void fehlerZeigen(const QString &text);
    QString kennung() const;

    void onDuration(Dauer dauer);
    void onPosition(Dauer position);
    void onPlaying(bool playing);
    void onBuffering(bool buffering);
    QCoro::Task<> onError(QString text);

    SeriesItem m_series;
    std::function<SeriesDetails()> m_details;
    Scheduler &m_scheduler;
    SerienSpielerUmgebung m_umgebung;
    Clock &m_clock;
    AdressWahl &m_adressWahl;
    AdressPruefung *m_adressPruefung;

    std::shared_ptr<PlayerController> m_controller;
    std::unique_ptr<BufferTuner> m_tuner;
    Oeffnung m_oeffnung;
    SingleShot m_waechter;

    std::optional<QString> m_einrichtungsFehler;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_vollbild = false;
    bool m_leisteSichtbar = false;
    bool m_erstesSpielen = false;
    std::optional<QString> m_fehler;
    std::optional<Episode> m_folge;
    Dauer m_position{0};
    Dauer m_dauer{0};
    std::optional<Dauer> m_startZiel;
    std::optional<Dauer> m_oeffnungsStart;
    std::optional<QString> m_adresse;
    bool m_stromLief = false;
    std::optional<Dauer> m_direktZiel;
    Dauer m_zuletztGesichert{0};
    bool m_abgeschlossen = false;
    bool m_weiter = false;
    bool m_abgelehnt = false;
    bool m_angeboten = false;
    qint64 m_letzteAnzeigeMs = 0;
};

} // namespace tolvek
