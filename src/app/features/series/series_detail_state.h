#pragma once

#include "core/metadata/tmdb_client.h"
#include "core/models/series_details.h"
#include "core/models/series_item.h"
#include "core/profiles/media_progress.h"
#include "core/recording/recording_service.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_client.h"
#include "features/series/serien_spieler.h"
#include "features/shared/detail_seiten_state.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class EpisodenSpieler;
class Scheduler;

/// What the series page works with. Empty members take the program's own.
struct SeriesDetailUmgebung
{
    /// The provider's details of a series; empty: `getSeriesDetails` of the page's client.
    std::function<QCoro::Task<ProviderResult<SeriesDetails>>(qint64)> details;
    /// The film-metadata client; none: one with the stored key.
    std::optional<TmdbClient> tmdb;
    /// Queues episode downloads; empty: the program's recording service.
    std::function<QCoro::Task<SeriesDownloadStart>(std::optional<QString> cover, QList<SeriesEpisode> episodes,
                                                   std::optional<qint64> fsk, QString seriesName)>
        herunterladen;
    /// The episode player; null: the page makes its own with `spielerUmgebung`.
    EpisodenSpieler *spieler = nullptr;
    SerienSpielerUmgebung spielerUmgebung;
    /// Null: the event loop's timers.
    Scheduler *scheduler = nullptr;
};

/// The series page without its widgets: loads the series' details, checks for newer synchronised progress, resumes
/// or starts the series when it was opened to, finds the resume point of the active profile, and after a wait reads
/// the age rating, trailer and cast from the film-metadata service; queues downloads of episodes. While it exists
/// the page counts as one running playback, so that background metadata work waits.
class SeriesDetailState : public DetailSeitenState
{
    Q_OBJECT
public:
    /// The automatic starts wait this long for the player's set-up.
    static constexpr qint64 kSpielerFristMs = 10'000;

    SeriesDetailState(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                      SeriesDetailUmgebung umgebung = {}, QObject *parent = nullptr);
    ~SeriesDetailState() override;

    /// Runs the opening steps; once.
    void start();

    const SeriesItem &series() const { return m_series; }
    const XtreamClient &client() const { return m_client; }
    bool autoResume() const { return m_autoResume; }
    bool vonVorne() const { return m_vonVorne; }

    /// Whether the details request has ended, with or without details.
    bool detailsFertig() const { return m_detailsFertig; }
    /// The provider's details; empty while they load and when they failed.
    const SeriesDetails &details() const { return m_details; }
    /// The details' plot, else the series' own; empty without either.
    QString beschreibung() const;

    /// The season numbers, ascending.
    QList<int> staffeln() const { return m_details.episodes.keys(); }
    /// The season chosen, else the lowest; none without seasons.
    std::optional<int> gezeigteStaffel() const;
    void waehleStaffel(int staffel);
    /// The episodes of the shown season in the provider's order.
    QList<Episode> folgen() const;

    /// The resume button: the episode the profile continues with in its season, where to continue, and the
    /// entry's own numbers and title for the label.
    struct Fortsetzung
    {
        Episode folge;
        std::chrono::milliseconds position{0};
        SeriesResume eintrag;
    };
    /// None without an entry, when it names the episode in the player, or when its season lacks the episode.
    std::optional<Fortsetzung> fortsetzung() const;

    /// Whether the player is set up, so that episodes can be played.
    bool spielerBereit() const { return m_spielerBereit; }
    /// The player's error: its own, or why its set-up failed.
    std::optional<QString> spielerFehler() const;
    /// The episode in the player.
    std::optional<Episode> aktuelleFolge() const;
    /// Plays `folge` once the player is ready; nothing before.
    QCoro::Task<> spielen(Episode folge);
    /// The resume button: its season becomes the shown one and its episode plays.
    QCoro::Task<> fortsetzen();

    /// The episodes of a download menu's choice: "season" the shown season's, "all" every season's in ascending
    /// order.
    QList<Episode> folgenFuer(const QString &wahl) const;
    /// Queues the download of `folgen` within the daily quota: how many were granted, or why none was.
    QCoro::Task<SeriesDownloadStart> herunterladen(QList<Episode> folgen);

    /// "S01E02": season and episode number, two digits each.
    static QString kennung(int staffel, int folge);
    static QString kennung(const Episode &folge) { return kennung(folge.season(), folge.episodeNumber()); }

signals:
    /// The shown season changed or the details came: the rows are built anew.
    void folgenGeaendert();

protected:
    /// The series' entry at the film-metadata service by title and year; with one, its age rating is stored and its
    /// trailer looked up before its cast is read.
    QCoro::Task<QList<Person>> besetzungFragen(TmdbClient client) override;

private:
    QCoro::Task<> detailsLaden();
    QCoro::Task<> spielerEinrichten();
    /// Waits for the player's set-up, at most `kSpielerFristMs`; false when the page went or it failed.
    QCoro::Task<bool> spielerAbwarten();
    QCoro::Task<> automatischFortsetzen();
    QCoro::Task<> vonVorneStarten();
    /// Any failure of the age rating's lookup is left aside.
    QCoro::Task<> fskSichern(TmdbClient client, qint64 tvId);

    SeriesItem m_series;
    XtreamClient m_client;
    bool m_autoResume;
    bool m_vonVorne;
    SeriesDetailUmgebung m_umgebung;

    bool m_detailsFertig = false;
    SeriesDetails m_details;
    std::optional<int> m_staffel;
    std::shared_ptr<QPromise<void>> m_abgleich;
    std::shared_ptr<QPromise<bool>> m_einrichtung;
    bool m_spielerBereit = false;
    std::optional<QString> m_einrichtungsFehler;
};

} // namespace tolvek
