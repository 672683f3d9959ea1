/*
 * Runs the shared state behind a detail page: its playback mark, its cast, age rating and trailer
 * lookups, and its watch-list mark. `beginnen` takes a mark in `WorkloadGate` that the destructor
 * gives back, and `besetzungLaden` fills the promise whose future `besetzung` awaits. The lookups
 * are coroutines that can outlive the object, so after a wait they touch members only once they
 * know that the page still exists. Changes to what the page shows are reported through `changed`.
 */
#include "features/shared/detail_seiten_state.h"

#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

namespace {

// `gemerkt` and `merkenUmschalten` both take the kind from here, so that a mark is looked up under
// the same kind it was set with.
QString merkBereich(DetailArt art)
{
    return art == DetailArt::film ? QStringLiteral("vod") : QStringLiteral("series");
}

} // namespace

// `m_wartezeit` is built from `scheduler()`, which reads `m_scheduler`; the header must therefore
// keep declaring `m_scheduler` before `m_wartezeit`.
DetailSeitenState::DetailSeitenState(DetailArt art, qint64 id, Scheduler *scheduler, std::optional<TmdbClient> tmdb,
                                     bool nachWiedergabe, QObject *parent)
    : QObject(parent), m_art(art), m_id(id), m_scheduler(scheduler), m_tmdb(std::move(tmdb)),
      m_besetzungsVersprechen(std::make_shared<QPromise<QList<Person>>>()),
      m_wartezeit(this->scheduler(), nachWiedergabe)
{
    // The cast row follows the cast from the page's first build on.
    m_besetzungsVersprechen->start();
    // Taken before any job runs, so `besetzung` can be awaited early and simply stays pending
    // until `besetzungLaden` finishes the promise.
    m_besetzung = m_besetzungsVersprechen->future();
}

DetailSeitenState::~DetailSeitenState()
{
    // A state that never began holds no mark, and a stop without its start would upset the gate's
    // balance.
    if (m_gestartet)
        WorkloadGate::instance().playbackStopped();
}

bool DetailSeitenState::beginnen()
{
    // The first call swaps in true and gets false back, so it goes on; a second call gets true and
    // leaves, which keeps one start for the destructor's one stop.
    if (std::exchange(m_gestartet, true))
        return false;
    WorkloadGate::instance().playbackStarted();
    return true;
}

void DetailSeitenState::warteBeginnen()
{
    // Has an effect only for a page that starts playing by itself; otherwise
    // `DetailWartezeit::start` sets no timer.
    m_wartezeit.start(this);
}

Scheduler &DetailSeitenState::scheduler() const
{
    return m_scheduler ? *m_scheduler : Scheduler::system();
}

TmdbClient DetailSeitenState::tmdb() const
{
    // Without a client handed in, one is built per call, so it carries the key the settings hold
    // at that moment.
    return m_tmdb ? *m_tmdb : TmdbClient(AppSettings::instance().tmdbApiKey.text());
}

bool DetailSeitenState::mitSchluessel() const
{
    // A client handed in counts as having a key, whatever the settings say.
    return m_tmdb.has_value() || AppSettings::instance().tmdbKeyConfigured();
}

QCoro::Task<bool> DetailSeitenState::metadatenWarten()
{
    return m_wartezeit.warten(this);
}

void DetailSeitenState::wiedergabeBegonnen()
{
    m_wartezeit.wiedergabeBegonnen();
}

QCoro::Task<> DetailSeitenState::abgleichen(std::shared_ptr<QPromise<void>> fertig)
{
    QPointer<DetailSeitenState> self(this);
    QCoro::Task<> abgleich = syncAbgleich(scheduler());
    co_await std::move(abgleich);
    // Finished before the check of `self`, so whoever waits on `fertig` is released even when the
    // page is gone.
    fertig->finish();
    // A position fetched from another device shows on the page's play or resume button.
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> DetailSeitenState::besetzungLaden()
{
    QPointer<DetailSeitenState> self(this);
    // This copy keeps the promise alive when the page is destroyed during the wait, so holders of
    // the future still get an end.
    const std::shared_ptr<QPromise<QList<Person>>> promise = m_besetzungsVersprechen;
    try {
        QCoro::Task<bool> warten = metadatenWarten();
        const bool offen = co_await std::move(warten);
        QList<Person> personen;
        // `offen` is false once the page is gone and must be tested first: it keeps
        // `mitSchluessel` from being called on a destroyed object.
        if (offen && mitSchluessel()) {
            QCoro::Task<QList<Person>> frage = besetzungFragen(tmdb());
            personen = co_await std::move(frage);
        }
        promise->addResult(personen);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    // Reached after a result and after an exception alike; without it, the coroutines in
    // `besetzung` would wait on.
    promise->finish();
}

QCoro::Task<QList<Person>> DetailSeitenState::besetzung() const
{
    // The copy lives in the coroutine's frame, so the wait no longer depends on this object.
    const QFuture<QList<Person>> besetzung = m_besetzung;
    co_return co_await besetzung;
}

QCoro::Task<bool> DetailSeitenState::fskFehlt()
{
    QPointer<DetailSeitenState> self(this);
    const DetailArt art = m_art;
    const qint64 id = m_id;
    QCoro::Task<> cacheLaden = FskCache::instance().init();
    // The cache has to be loaded before it is asked, or a stored rating would look missing.
    co_await std::move(cacheLaden);
    if (!self)
        co_return false;
    const FskCache &cache = FskCache::instance();
    co_return !(art == DetailArt::film ? cache.hasMovie(id) : cache.hasSeries(id));
}

QCoro::Task<> DetailSeitenState::fskSpeichern(TmdbClient client, QCoro::Task<std::optional<qint64>> tmdbId)
{
    // Only what is taken here is used after the first wait: the page may go meanwhile.
    QPointer<DetailSeitenState> self(this);
    const DetailArt art = m_art;
    const qint64 id = m_id;
    // An exception here or in the lookup below leaves the coroutine before anything is put into
    // the cache.
    const std::optional<qint64> eintrag = co_await std::move(tmdbId);
    std::optional<int> alter;
    if (eintrag) {
        QCoro::Task<std::optional<int>> frage =
            art == DetailArt::film ? client.getMovieFskDE(*eintrag) : client.getTvFskDE(*eintrag);
        alter = co_await std::move(frage);
    }
    // The cache belongs to the program and the ids are local copies, so the result is stored
    // without asking whether the page still exists.
    if (art == DetailArt::film)
        FskCache::instance().putMovie(id, alter);
    else
        FskCache::instance().putSeries(id, alter);
    QCoro::Task<> sichern = FskCache::instance().save();
    co_await std::move(sichern);
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> DetailSeitenState::trailerWaehlen(TmdbClient client, qint64 tmdbId)
{
    QPointer<DetailSeitenState> self(this);
    try {
        QCoro::Task<QStringList> frage =
            m_art == DetailArt::film ? client.movieTrailerKeys(tmdbId) : client.tvTrailerKeys(tmdbId);
        const QStringList keys = co_await std::move(frage);
        // The empty list has to leave here because `keys.first()` is evaluated below even when an
        // embeddable key was found.
        if (!self || keys.isEmpty())
            co_return;
        QCoro::Task<std::optional<QString>> pruefung = client.firstEmbeddable(keys);
        const std::optional<QString> einbettbar = co_await std::move(pruefung);
        if (!self)
            co_return;
        // With keys a, b, c and b the first embeddable one, b is offered; if none is embeddable, a
        // is.
        m_trailerKey = einbettbar.value_or(keys.first());
        Q_EMIT changed();
    } catch (...) {
        // No trailer button.
    }
}

std::optional<int> DetailSeitenState::fsk() const
{
    return m_art == DetailArt::film ? FskCache::instance().movieFsk(m_id) : FskCache::instance().seriesFsk(m_id);
}

bool DetailSeitenState::gemerkt() const
{
    return ProfileManager::instance().isGemerkt(merkBereich(m_art), m_id);
}

void DetailSeitenState::merkenUmschalten()
{
    ProfileManager::instance().toggleGemerkt(merkBereich(m_art), m_id);
    // Sent after the toggle, so that a listener asking `gemerkt` reads the new state.
    Q_EMIT changed();
}

} // namespace tolvek
