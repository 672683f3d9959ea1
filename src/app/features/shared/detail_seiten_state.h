#pragma once

#include "core/metadata/tmdb_client.h"
#include "core/models/person.h"
#include "features/shared/detail_wartezeit.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class Scheduler;

/// Which kind of detail page: it picks the film-metadata service's film or series requests, the age-rating cache's
/// part and the watch list's kind.
enum class DetailArt {
    film,
    serie,
};

/// What the film page's and the series page's states do alike: while the page exists it counts as one running
/// playback, so that background metadata work waits; it checks for newer synchronised progress; its late
/// film-metadata jobs wait (`DetailWartezeit`) and read the cast, the age rating and the trailer; it keeps the
/// watch-list mark. The pages find the film-metadata id their own way and hand it to the shared jobs.
class DetailSeitenState : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kAbgleichFristMs = tolvek::kAbgleichFristMs;
    /// The late metadata jobs wait this long after opening, so that a page passed through quickly asks nothing.
    static constexpr qint64 kMetadatenWarteMs = DetailWartezeit::kWarteMs;
    /// With a start of its own the page's jobs wait for the first playing instead, at most this long, and then
    /// `kNachSpielenMs`.
    static constexpr qint64 kErstesSpielenMs = DetailWartezeit::kErstesSpielenMs;
    static constexpr qint64 kNachSpielenMs = DetailWartezeit::kNachSpielenMs;

    ~DetailSeitenState() override;

    /// The video key of the trailer to offer.
    const std::optional<QString> &trailerKey() const { return m_trailerKey; }
    /// The cast of the film-metadata service, for the cast row.
    QCoro::Task<QList<Person>> besetzung() const;
    /// The age rating the cache knows for the film or series.
    std::optional<int> fsk() const;

    bool gemerkt() const;
    void merkenUmschalten();

    /// The player reports that it plays for the first time.
    void wiedergabeBegonnen();
    /// The page's timers.
    Scheduler &scheduler() const;

signals:
    /// Something the page shows has changed.
    void changed();

protected:
    /// `id` is the provider's id of the film or series; empty `scheduler` and `tmdb` take the program's own.
    /// `nachWiedergabe`: the page starts playing by itself, so its late jobs wait for the first playing.
    DetailSeitenState(DetailArt art, qint64 id, Scheduler *scheduler, std::optional<TmdbClient> tmdb,
                      bool nachWiedergabe, QObject *parent);

    /// The page counts as running playback from now on; false when it did so already.
    bool beginnen();
    /// The wait of the late jobs for the first playing begins.
    void warteBeginnen();

    TmdbClient tmdb() const;
    bool mitSchluessel() const;
    /// Waits before a late job; false when the page went meanwhile.
    QCoro::Task<bool> metadatenWarten();
    /// The sync check of the opening; `fertig` finishes when it answered or after at most `kAbgleichFristMs`, and
    /// the page shows a position fetched from another device.
    QCoro::Task<> abgleichen(std::shared_ptr<QPromise<void>> fertig);

    /// The cast job: after the wait and with a key, the cast that `besetzungFragen` gives; its failure fails the
    /// cast. Without a key, or when the page went during the wait, the cast is empty.
    QCoro::Task<> besetzungLaden();
    virtual QCoro::Task<QList<Person>> besetzungFragen(TmdbClient client) = 0;

    /// Whether the age rating is still to be looked up: the cache is loaded and knows none; false when the page
    /// went meanwhile.
    QCoro::Task<bool> fskFehlt();
    /// Looks the age rating of the film-metadata entry that `tmdbId` finds up and stores it, also when the page
    /// goes meanwhile; without an entry, and when it has none, it is stored as looked up without rating, so that the
    /// lookup is not repeated. A failure of `tmdbId` or of the lookup stores nothing and is passed on.
    QCoro::Task<> fskSpeichern(TmdbClient client, QCoro::Task<std::optional<qint64>> tmdbId);
    /// Offers the trailer of the entry `tmdbId`: the first embeddable one, else the first; none without trailers.
    /// A failure leaves the page without a trailer.
    QCoro::Task<> trailerWaehlen(TmdbClient client, qint64 tmdbId);

private:
    DetailArt m_art;
    qint64 m_id;
    Scheduler *m_scheduler;
    std::optional<TmdbClient> m_tmdb;
    bool m_gestartet = false;
    std::shared_ptr<QPromise<QList<Person>>> m_besetzungsVersprechen;
    QFuture<QList<Person>> m_besetzung;
    DetailWartezeit m_wartezeit;
    std::optional<QString> m_trailerKey;
};

} // namespace tolvek
