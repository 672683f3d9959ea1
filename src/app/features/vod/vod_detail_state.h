#pragma once

#include "core/metadata/tmdb_client.h"
#include "core/models/vod_item.h"
#include "core/profiles/media_progress.h"
#include "core/recording/recording_service.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_client.h"
#include "features/shared/detail_seiten_state.h"
#include "features/vod/film_player_state.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tolvek {

class Scheduler;
class VodLibrary;

/// What the film page works with. Empty members take the program's own.
struct VodDetailUmgebung
{
    /// The film with the provider's details; empty: `getVodDetails` of the page's client.
    std::function<QCoro::Task<ProviderResult<VodItem>>(VodItem)> details;
    /// The whole film list; null: the library of the current access.
    VodLibrary *bibliothek = nullptr;
    /// The film-metadata client; none: one with the stored key.
    std::optional<TmdbClient> tmdb;
    /// Null: the program's recording service.
    RecordingService *aufnahmen = nullptr;
    /// Null: the event loop's timers.
    Scheduler *scheduler = nullptr;
    /// What the page's player works with.
    FilmPlayerUmgebung spieler;
};

/// The film page without its widgets: loads the film's details, checks for newer synchronised progress, finds the
/// film's quality variants, and after a wait reads the cast, age rating, genre and trailer from the film-metadata
/// service into the caches; keeps the watch-list mark and the page's download. While it exists the page counts as
/// one running playback, so that background metadata work waits. Its player is `spieler()`.
class VodDetailState : public DetailSeitenState
{
    Q_OBJECT
public:
    VodDetailState(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen,
                   VodDetailUmgebung umgebung = {}, QObject *parent = nullptr, bool unterbau = true);
    ~VodDetailState() override;

    /// Runs the opening steps; once.
    void start();

    const VodItem &film() const { return m_film; }
    const XtreamClient &client() const { return m_client; }
    bool autoPlay() const { return m_autoPlay; }
    const QHash<QString, QString> &kategorieNamen() const { return m_kategorieNamen; }
    /// What the page works with; a page that replaces it works with the same.
    const VodDetailUmgebung &umgebung() const { return m_umgebung; }
    FilmPlayerState &spieler() const { return *m_spieler; }
    /// The sync check of the opening: done when it answered or after at most 3 seconds.
    QFuture<void> abgleich() const { return m_abgleich; }

    /// The film with its details once they have come; the film as it was passed in before and when they failed.
    const VodItem &anzeige() const { return m_anzeige; }
    /// Whether the details request has ended, with or without details.
    bool detailsFertig() const { return m_detailsFertig; }
    /// Why the details could not be loaded; none while they load or when they came.
    const std::optional<QString> &detailFehler() const { return m_detailFehler; }

    /// The film whose stream plays: the film, or the quality variant chosen.
    const VodItem &aktiv() const { return m_aktiv; }
    /// The film in its qualities, best first, itself included; empty unless there are two or more.
    const QList<VodItem> &varianten() const { return m_varianten; }
    /// "4K", "FHD", "HD", "SD" or "Standard" by the film's name and its category's name.
    QString qualitaet(const VodItem &film) const;
    /// Makes `variante` the active film; nothing for the one already active.
    void waehleVariante(const VodItem &variante);

    /// The profile's unfinished progress of the film.
    std::optional<MediaProgress> fortschritt() const;
    /// The release date the cache knows, else the details'.
    std::optional<QDate> erscheinungsdatum() const;

    /// The page's last download; null when none was started here.
    RecordingTask *download() const;
    bool laedtHerunter() const;
    /// Queues the download of the active film within the daily quota: its task, or none with the reason (empty
    /// when the quota is used up).
    QCoro::Task<RecordingStart> herunterladen();
    /// Stops the running download; the service deletes the incomplete file.
    void downloadAbbrechen();

    /// The next part of the film's collection: its title at the film-metadata service and the provider's films of
    /// it that the profile may see, best quality first.
    struct NaechsterTeil
    {
        QString titel;
        QList<VodItem> kandidaten;
    };
    /// None without a key, without a next part, when the provider lacks it or on any failure.
    QCoro::Task<std::optional<NaechsterTeil>> naechsterTeil();

    /// "<h> Std. <m> Min.", or "<m> Min." below one hour.
    static QString laufzeitLabel(int sekunden);

signals:
    /// The page's download ended in an error after it had been queued.
    void downloadGescheitert(const tolvek::RecordingProgress &stand);

protected:
    /// The cast of the details' film-metadata entry; fails when the details failed.
    QCoro::Task<QList<Person>> besetzungFragen(TmdbClient client) override;

private:
    /// Whether the active profile may see `film` among the variants and next parts.
    bool darf(const VodItem &film) const;
    /// The details, awaited: the film with them, or none when they failed.
    QCoro::Task<std::optional<VodItem>> details() const;
    /// The film-metadata id of the details, found by title and year when they name none.
    static QCoro::Task<std::optional<qint64>> tmdbIdMit(TmdbClient client, VodItem details);
    /// The film-metadata id of the awaited details; fails when they failed.
    QCoro::Task<std::optional<qint64>> tmdbIdDerDetails(TmdbClient client) const;

    QCoro::Task<> detailsZeigen();
    QCoro::Task<> fskSichern();
    QCoro::Task<> genreMerken();
    QCoro::Task<> trailerLaden();
    QCoro::Task<> variantenLaden();
    /// The films of the library named `titel` within a year of `jahr` that the profile may see, best first.
    QCoro::Task<QList<VodItem>> namensvettern(QString titel, std::optional<int> jahr);

    VodItem m_film;
    XtreamClient m_client;
    bool m_autoPlay;
    QHash<QString, QString> m_kategorieNamen;
    VodDetailUmgebung m_umgebung;

    QFuture<void> m_abgleich;
    FilmPlayerState *m_spieler;
    QFuture<ProviderResult<VodItem>> m_details;
    VodItem m_anzeige;
    bool m_detailsFertig = false;
    std::optional<QString> m_detailFehler;
    VodItem m_aktiv;
    QList<VodItem> m_varianten;
    QPointer<RecordingTask> m_download;
};

} // namespace tolvek
