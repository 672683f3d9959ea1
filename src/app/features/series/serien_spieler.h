#pragma once

#include "core/models/episode.h"
#include "core/models/series_details.h"
#include "core/models/series_item.h"
#include "features/series/episoden_spieler.h"
#include "player/playback_core.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class Scheduler;
struct XtreamConfig;

/// What the episode player works with. Empty members take the program's own.
using SerienSpielerUmgebung = PlaybackUmgebung;

/// The episode player of the series page: opens an episode at the position the profile remembers, saves the
/// position while it plays, marks it watched at its end and moves on to the next episode (by itself at the end, or
/// earlier through the next-episode offer), moves to another server of the provider when the stream fails, and
/// reports a start that shows nothing within 15 seconds. Deleting it saves the position reached and releases the
/// engine.
class SerienSpieler : public PlaybackCore, public EpisodenSpieler
{
    Q_OBJECT
public:
    /// Within this much of the end, a stopped engine counts as the episode's end.
    static constexpr Dauer kEndeRest{2'000};
    /// The next episode is offered from 92 % on or within the last 120 seconds, whatever the length.
    static constexpr double kNaheAnteil = 0.92;
    static constexpr Dauer kNaheRest{120'000};

    /// `details` answers the page's details, in which the next episode is looked for.
    SerienSpieler(SeriesItem series, const XtreamConfig &zugang, std::function<SeriesDetails()> details,
                  Scheduler &scheduler, SerienSpielerUmgebung umgebung = {}, QObject *parent = nullptr);
    ~SerienSpieler() override;

    QCoro::Task<bool> einrichten() override;
    QCoro::Task<> spielen(Episode folge) override;
    std::optional<Episode> aktuelleFolge() const override { return m_folge; }
    std::optional<QString> fehler() const override;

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

    PlayerController *controller() const { return player(); }

signals:
    /// An episode starts: the page goes to full screen with the focus on the picture.
    void gestartet();
    /// Playback ended; the focus goes back to the row of `folgenId` (0 for none).
    void gestoppt(qint64 folgenId);
    /// The next-episode offer appeared: it takes the focus.
    void naechsteFolgeErschienen();
    /// The first playing report since the page opened.
    void erstesSpielen();

private:
    bool laeuft() const override { return m_folge.has_value(); }
    QString titel() const override;
    Dauer ersatzStelle() const override;
    void stelleSichern(Dauer stelle) override;
    bool nachPosition() override;
    void spielBegonnen() override;
    void zuEnde() override;

    /// Saves the position after a move of 5 s; within the last 2 s of a stopped engine it finishes the episode
    /// instead, unless `amEndeWeiter` is off. Nothing once the episode was recorded as watched.
    void maybeSaveProgress(bool amEndeWeiter = true);
    QString kennung() const;

    SeriesItem m_series;
    std::function<SeriesDetails()> m_details;

    bool m_erstesSpielen = false;
    std::optional<Episode> m_folge;
    bool m_abgeschlossen = false;
    bool m_weiter = false;
    bool m_abgelehnt = false;
    bool m_angeboten = false;
};

} // namespace tolvek
