/*
 * Asks the provider for a film's details once and keeps the answer in a shared future, which the
 * coroutines for display, genre, trailer, cast, download and next part each await on their own.
 * `start()` sets that future before it launches them detached, so their order of finishing does
 * not matter. Results land in members on the page's object and `changed()` tells the widgets to
 * read them again. A coroutine can outlive the page, so it holds a `QPointer` to it and tests that
 * after an await before it writes members. Metadata is optional: its failures are swallowed and
 * leave the page as it was.
 */
#include "features/vod/vod_detail_state.h"

#include "core/metadata/genre_cache.h"
#include "core/profiles/kids_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/recording_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "core/utils/scheduler.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/vod_library.h"
#include "features/vod/film_varianten_index.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace tolvek {

namespace {

// Touches nothing of the page, so it can run to its end after the page has closed. An exception is
// turned into a failed result, so whoever awaits the future has one kind of failure to handle and
// is not left waiting.
QCoro::Task<> detailsErfuellen(QCoro::Task<ProviderResult<VodItem>> frage,
                               std::shared_ptr<QPromise<ProviderResult<VodItem>>> promise)
{
    ProviderResult<VodItem> ergebnis;
    try {
        ergebnis = co_await std::move(frage);
    } catch (const std::exception &e) {
        ergebnis = ProviderResult<VodItem>::failed({QString::fromUtf8(e.what())});
    }
    // The result goes in before `finish()`: a finished promise takes no more results, and the
    // waiting coroutines read one as soon as it ends.
    promise->addResult(std::move(ergebnis));
    promise->finish();
}

} // namespace

// The base is initialised first and reads `film` and `umgebung` before they are moved from.
// `m_anzeige` and `m_aktiv` copy the member `m_film`, not the emptied parameter, which holds only
// while `m_film` is declared ahead of both.
VodDetailState::VodDetailState(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen,
                               VodDetailUmgebung umgebung, QObject *parent, bool unterbau)
    : DetailSeitenState(DetailArt::film, film.streamId(), umgebung.scheduler, umgebung.tmdb, autoPlay, parent),
      m_film(std::move(film)), m_client(std::move(client)), m_autoPlay(autoPlay),
      m_kategorieNamen(std::move(kategorieNamen)), m_umgebung(std::move(umgebung)), m_anzeige(m_film), m_aktiv(m_film)
{
    // Created in the body because it receives `*this`: by now every member of the page has its
    // value.
    m_spieler = new FilmPlayerState(*this, unterbau, scheduler(), m_umgebung.spieler, this);
}

VodDetailState::~VodDetailState()
{
    // The player saves under this page's film on leaving: it goes while the page's data is still there.
    delete m_spieler;
}

void VodDetailState::start()
{
    if (!beginnen())
        return;

    // Shared, because the coroutine that fulfils the promise must keep it alive after this method
    // has returned.
    auto details = std::make_shared<QPromise<ProviderResult<VodItem>>>();
    details->start();
    m_details = details->future();
    QCoro::Task<ProviderResult<VodItem>> frage =
        m_umgebung.details ? m_umgebung.details(m_film) : m_client.getVodDetails(m_film);
    startDetached(detailsErfuellen(std::move(frage), details));
    // QCoro tasks run at once up to their first suspension, so `m_details` has to be set before
    // this and the calls below that read it.
    startDetached(detailsZeigen());

    warteBeginnen();

    auto abgleich = std::make_shared<QPromise<void>>();
    abgleich->start();
    m_abgleich = abgleich->future();
    startDetached(abgleichen(abgleich));
    startDetached(besetzungLaden());
    startDetached(fskSichern());
    startDetached(genreMerken());
    startDetached(variantenLaden());
    startDetached(trailerLaden());
}

// Awaits a local copy of the future, which lives in the coroutine's frame, so that the wait itself
// does not depend on the page.
QCoro::Task<> VodDetailState::detailsZeigen()
{
    QPointer<VodDetailState> self(this);
    const QFuture<ProviderResult<VodItem>> anfrage = m_details;
    const ProviderResult<VodItem> details = co_await anfrage;
    if (!self)
        co_return;
    // Set on both outcomes and before `changed()`, so a slot that reads the state sees the request
    // as ended. On failure `m_anzeige` keeps the film that was passed in and only the message is
    // added.
    m_detailsFertig = true;
    if (details.ok())
        m_anzeige = details.value;
    else
        m_detailFehler = details.error->message;
    Q_EMIT changed();
}

// Reads no member after the await, so it needs no guard of its own; a caller that goes on to use
// the page must test its own `QPointer`. The reason for a failure is dropped here and stays
// readable in `detailFehler()`.
QCoro::Task<std::optional<VodItem>> VodDetailState::details() const
{
    const QFuture<ProviderResult<VodItem>> anfrage = m_details;
    const ProviderResult<VodItem> details = co_await anfrage;
    co_return details.ok() ? std::optional<VodItem>(details.value) : std::nullopt;
}

// An id of 0 or below counts as missing: details with id 603 answer 603 without a request, while
// id 0 leads to the search by title and year. Static, so it works without the page.
QCoro::Task<std::optional<qint64>> VodDetailState::tmdbIdMit(TmdbClient client, VodItem details)
{
    if (const std::optional<int> id = details.tmdbId(); id && *id > 0)
        co_return qint64(*id);
    QCoro::Task<std::optional<qint64>> suche = client.findMovieId(details.title(), details.year());
    co_return co_await std::move(suche);
}

// Throws on failed details instead of answering none, because none already means that the search
// found no film. `details()` merges the two cases, which is too coarse for storing a rating.
QCoro::Task<std::optional<qint64>> VodDetailState::tmdbIdDerDetails(TmdbClient client) const
{
    const QFuture<ProviderResult<VodItem>> anfrage = m_details;
    const ProviderResult<VodItem> details = co_await anfrage;
    if (!details.ok())
        throw std::runtime_error(details.error->message.toStdString());
    QCoro::Task<std::optional<qint64>> suche = tmdbIdMit(client, details.value);
    co_return co_await std::move(suche);
}

// A film without an id gives an empty cast, whereas failed details or a failed request reach the
// caller as an exception.
QCoro::Task<QList<Person>> VodDetailState::besetzungFragen(TmdbClient client)
{
    QCoro::Task<std::optional<qint64>> suche = tmdbIdDerDetails(client);
    const std::optional<qint64> id = co_await std::move(suche);
    if (!id)
        co_return {};
    QCoro::Task<QList<Person>> frage = client.getMovieCast(*id);
    co_return co_await std::move(frage);
}

QCoro::Task<> VodDetailState::fskSichern()
{
    try {
        QCoro::Task<bool> warten = metadatenWarten();
        const bool offen = co_await std::move(warten);
        if (!offen)
            co_return;
        // Asked before the key and the id lookup, so a rating that is not missing costs no request
        // to the metadata service.
        QCoro::Task<bool> pruefung = fskFehlt();
        const bool fehlt = co_await std::move(pruefung);
        if (!fehlt || !mitSchluessel())
            co_return;
        const TmdbClient client = tmdb();
        // Failed details store nothing; a film the service does not know is stored without rating.
        QCoro::Task<> sichern = fskSpeichern(client, tmdbIdDerDetails(client));
        co_await std::move(sichern);
    } catch (...) {
        // The rating stays unknown; the lists look it up another time.
    }
}

// Needs no metadata key, since the genre comes from the provider's details. Once these have come
// it works only with its locals and the cache, so it can finish after the page has closed.
QCoro::Task<> VodDetailState::genreMerken()
{
    QPointer<VodDetailState> self(this);
    try {
        QCoro::Task<bool> warten = metadatenWarten();
        const bool offen = co_await std::move(warten);
        if (!offen)
            co_return;
        QCoro::Task<std::optional<VodItem>> laden = self->details();
        const std::optional<VodItem> details = co_await std::move(laden);
        if (!details)
            co_return;
        // Trimmed so that a genre of blanks counts as none and does not occupy the film's place in
        // the cache.
        const QString genre = details->genre().value_or(QString()).trimmed();
        if (genre.isEmpty())
            co_return;
        // The cache is loaded before `has()` is asked; a genre already stored for the film stays
        // and nothing is written.
        QCoro::Task<> cacheLaden = GenreCache::instance().init();
        co_await std::move(cacheLaden);
        if (GenreCache::instance().has(details->streamId()))
            co_return;
        GenreCache::instance().put(details->streamId(), genre);
        QCoro::Task<> sichern = GenreCache::instance().save();
        co_await std::move(sichern);
    } catch (...) {
        // The genre is stored another time.
    }
}

QCoro::Task<> VodDetailState::trailerLaden()
{
    QPointer<VodDetailState> self(this);
    try {
        QCoro::Task<bool> warten = metadatenWarten();
        const bool offen = co_await std::move(warten);
        if (!offen || !mitSchluessel())
            co_return;
        const TmdbClient client = tmdb();
        QCoro::Task<std::optional<VodItem>> laden = self->details();
        const std::optional<VodItem> details = co_await std::move(laden);
        if (!self || !details)
            co_return;
        QCoro::Task<std::optional<qint64>> suche = tmdbIdMit(client, *details);
        const std::optional<qint64> id = co_await std::move(suche);
        // From here a method of the page is called again, so the page must still exist; without an
        // id there is nothing to look a trailer up by.
        if (!self || !id)
            co_return;
        QCoro::Task<> wahl = trailerWaehlen(client, *id);
        co_await std::move(wahl);
    } catch (...) {
        // No trailer button.
    }
}

bool VodDetailState::darf(const VodItem &film) const
{
    return KidsFilter::mayWatch(ProfileManager::instance().active(), film);
}

// Serves both the quality variants and the next part of a collection. An unreadable library and a
// closed page both give an empty list, so callers see no difference from a film without matches.
QCoro::Task<QList<VodItem>> VodDetailState::namensvettern(QString titel, std::optional<int> jahr)
{
    QPointer<VodDetailState> self(this);
    VodLibrary &bibliothek = m_umgebung.bibliothek ? *m_umgebung.bibliothek : VodLibrary::instance();
    QCoro::Task<ProviderResult<QList<VodItem>>> laden = bibliothek.get();
    const ProviderResult<QList<VodItem>> alle = co_await std::move(laden);
    if (!self || !alle.ok())
        co_return {};
    QCoro::Task<std::shared_ptr<const FilmVariantenIndex>> bau = FilmVariantenIndex::fuer(alle.value);
    const std::shared_ptr<const FilmVariantenIndex> index = co_await std::move(bau);
    if (!self)
        co_return {};
    QList<VodItem> vettern = index->namensvettern(titel, jahr);
    // The page's own film stays even if the profile filter would refuse it. With film 7 open,
    // matches 7 and 9 and 9 refused, the list is just 7, and `variantenLaden()` then offers no
    // choice.
    vettern.removeIf([&](const VodItem &film) { return film.streamId() != m_film.streamId() && !darf(film); });
    co_return FilmVariantenIndex::nachRang(std::move(vettern), m_kategorieNamen);
}

QCoro::Task<> VodDetailState::variantenLaden()
{
    QPointer<VodDetailState> self(this);
    try {
        QCoro::Task<QList<VodItem>> suche = namensvettern(m_film.title(), m_film.year());
        const QList<VodItem> varianten = co_await std::move(suche);
        // One match is the film itself, so a choice exists only from two on; `m_varianten`
        // otherwise stays empty.
        if (!self || varianten.size() < 2)
            co_return;
        m_varianten = varianten;
        Q_EMIT changed();
    } catch (...) {
        // No chips.
    }
}

// Ranks with the same category names that `namensvettern()` passes for sorting, so label and order
// rest on the same data.
QString VodDetailState::qualitaet(const VodItem &film) const
{
    return QualityVariants::labelForRank(FilmVariantenIndex::rang(film, m_kategorieNamen));
}

// Changes only which stream is active. `m_film` and `m_anzeige` stay, so progress and the
// displayed details still belong to the page's film.
void VodDetailState::waehleVariante(const VodItem &variante)
{
    if (variante.streamId() == m_aktiv.streamId())
        return;
    m_aktiv = variante;
    Q_EMIT changed();
}

// Looks up by `m_film`, not `m_aktiv`, so switching the quality keeps the same progress.
std::optional<MediaProgress> VodDetailState::fortschritt() const
{
    return ProfileManager::instance().movieProgressFor(m_film.streamId(), m_film.title(), m_film.year());
}

std::optional<QDate> VodDetailState::erscheinungsdatum() const
{
    if (const std::optional<QDate> datum = ReleaseDateCache::instance().dateFor(m_anzeige.streamId()))
        return datum;
    return m_anzeige.releaseDate();
}

RecordingTask *VodDetailState::download() const
{
    return m_download;
}

bool VodDetailState::laedtHerunter() const
{
    // `m_download` is a `QPointer` and turns null when the task is destroyed, which then reads as
    // no download running.
    return m_download && m_download->isRunning();
}

QCoro::Task<RecordingStart> VodDetailState::herunterladen()
{
    QPointer<VodDetailState> self(this);
    // Film and age rating are taken before the first await: a variant chosen while the details
    // load does not change what gets queued.
    const VodItem film = m_aktiv;
    const std::optional<int> alter = fsk();
    RecordingService &aufnahmen = m_umgebung.aufnahmen ? *m_umgebung.aufnahmen : RecordingService::instance();
    QCoro::Task<std::optional<VodItem>> laden = this->details();
    const std::optional<VodItem> details = co_await std::move(laden);
    // The details describe the page's film and go first even when a variant is downloaded; the
    // variant's own running time is the fallback, and with neither the service gets none.
    std::optional<int> dauer = details ? details->durationSecs() : std::nullopt;
    if (!dauer)
        dauer = film.durationSecs();
    QCoro::Task<RecordingStart> start = aufnahmen.startVodDownload(
        film.url(), film.title(), film.icon(), dauer ? std::optional<qint64>(*dauer) : std::nullopt,
        alter ? std::optional<qint64>(*alter) : std::nullopt);
    const RecordingStart gestartet = co_await std::move(start);
    // If the page closed meanwhile, the started task is still returned, just without being tied to
    // the page.
    if (gestartet.task && self) {
        m_download = gestartet.task;
        // An earlier task keeps its connection, so its progress also raises `changed()`; the error
        // handler below tells the tasks apart by comparing with `m_download`.
        connect(gestartet.task, &RecordingTask::progressChanged, this, &VodDetailState::changed);
        const QPointer<RecordingTask> task = gestartet.task;
        connect(gestartet.task, &RecordingTask::progressChanged, this, [this, task](const RecordingProgress &stand) {
            // An earlier download of this page is said in the recordings, not here.
            if (stand.state == RecordingState::error && task == m_download)
                Q_EMIT downloadGescheitert(stand);
        });
        Q_EMIT changed();
    }
    co_return gestartet;
}

void VodDetailState::downloadAbbrechen()
{
    if (!laedtHerunter())
        return;
    m_download->stop();
    Q_EMIT changed();
}

// A chain of key, details, id, next part and provider's films, where a gap at any link ends in
// none. Films that the profile may not see are already filtered out, so a part with only such
// films counts as absent.
QCoro::Task<std::optional<VodDetailState::NaechsterTeil>> VodDetailState::naechsterTeil()
{
    QPointer<VodDetailState> self(this);
    try {
        if (!mitSchluessel())
            co_return std::nullopt;
        const TmdbClient client = tmdb();
        QCoro::Task<std::optional<VodItem>> laden = this->details();
        const std::optional<VodItem> details = co_await std::move(laden);
        if (!self || !details)
            co_return std::nullopt;
        QCoro::Task<std::optional<qint64>> suche = tmdbIdMit(client, *details);
        const std::optional<qint64> id = co_await std::move(suche);
        if (!self || !id)
            co_return std::nullopt;
        QCoro::Task<std::optional<CollectionPart>> frage = client.nextCollectionPart(*id);
        const std::optional<CollectionPart> teil = co_await std::move(frage);
        if (!self || !teil)
            co_return std::nullopt;
        QCoro::Task<QList<VodItem>> vettern = namensvettern(teil->title, teil->year);
        QList<VodItem> kandidaten = co_await std::move(vettern);
        if (!self || kandidaten.isEmpty())
            co_return std::nullopt;
        co_return NaechsterTeil{teil->title, std::move(kandidaten)};
    } catch (...) {
        co_return std::nullopt;
    }
}

// Leftover seconds are cut off, not rounded: 3599 gives "59 Min.", 3600 gives "1 Std. 0 Min." and
// 5400 gives "1 Std. 30 Min.".
QString VodDetailState::laufzeitLabel(int sekunden)
{
    const int stunden = sekunden / 3600;
    const int minuten = (sekunden % 3600) / 60;
    return stunden == 0 ? QStringLiteral("%1 Min.").arg(minuten)
                        : QStringLiteral("%1 Std. %2 Min.").arg(stunden).arg(minuten);
}

} // namespace tolvek
