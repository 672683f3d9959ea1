/*
 * Collects release date, age rating and genres for films in one pass at a time. Both
 * `ensureStarted` and `runFull` go through `laufe`, which gets admission from the base class,
 * sizes the three caches, leaves out films that are complete or failed recently, and sorts the
 * rest into `m_arbeit`. `abarbeiten` is given only the length of that list; `idAn` and
 * `nachschlagen` turn an index back into a film. So `m_arbeit` and `m_cache` must be set before
 * `abarbeiten` starts, and the list must stay unchanged until it returns.
 */
#include "core/metadata/release_date_worker.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/reported_failure.h"
#include "core/metadata/tmdb_client.h"
#include "core/metadata/workload_gate.h"
#include "core/utils/clock.h"
#include "core/xtream/release_date_cache.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

namespace tolvek {

ReleaseDateWorker::ReleaseDateWorker(Umgebung umgebung) : MetadatenSammler(kFortschrittSchritt, umgebung) {}

QSet<QString> ReleaseDateWorker::kinoKategorien(const QList<VodCategory> &categories)
{
    // Matches anywhere in the name and in any case, so "Kinofilme" and "DE | KINO 2024" both
    // count. Being static, the pattern is built once.
    static const QRegularExpression kino(QStringLiteral("kino|cinema|neuheit|neu im|new release|latest"),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> ids;
    for (const VodCategory &category : categories)
        if (kino.match(category.name).hasMatch())
            ids.insert(category.id);
    return ids;
}

// With `year` 2025, a 2025 film added at 100, a 2010 film added at 500 and a 2025 film without a
// date come out as first, third, second: the year outranks the later addition, and the missing
// date only loses within its own part.
QList<VodItem> ReleaseDateWorker::reihenfolge(const QList<VodItem> &films, int year, const QSet<QString> &kino)
{
    struct Platz
    {
        bool vorn;
        qint64 hinzu;
        qsizetype index;
    };
    // The keys are taken once per film: made in the comparisons, they would cost the sort most of its time.
    std::vector<Platz> plaetze;
    plaetze.reserve(size_t(films.size()));
    for (qsizetype i = 0; i < films.size(); ++i) {
        const VodItem &film = films[i];
        // Without cinema categories the film's category is not read at all, and the year alone
        // decides. Automatic passes sort this way.
        const std::optional<QString> kategorie = kino.isEmpty() ? std::nullopt : film.categoryId();
        const bool vorn = film.year() == year || (kategorie && kino.contains(*kategorie));
        const std::optional<QDateTime> hinzu = film.added();
        // The smallest possible number puts a film without a date behind every dated one of its
        // part, even one dated before 1970.
        plaetze.push_back({vorn, hinzu ? hinzu->toSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    // Stable, so that films with equal keys keep the order of the catalogue.
    std::stable_sort(plaetze.begin(), plaetze.end(), [](const Platz &a, const Platz &b) {
        if (a.vorn != b.vorn)
            return a.vorn;
        return a.hinzu > b.hinzu;
    });
    QList<VodItem> out;
    out.reserve(films.size());
    for (const Platz &platz : plaetze)
        out.append(films[platz.index]);
    return out;
}

QCoro::Task<> ReleaseDateWorker::ensureStarted(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache)
{
    if (!AppSettings::instance().metadatenAutomatik)
        co_return;
    (void)co_await laufe(std::move(films), std::move(cache), {}, false);
}

QCoro::Task<> ReleaseDateWorker::runFull(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache,
                                         QSet<QString> kino)
{
    for (;;) {
        co_await laufendenAnhalten();
        // The arguments are passed as copies, not moved, because a refused round needs them again.
        const bool gelaufen = co_await laufe(films, cache, kino, true);
        // Another pass may have slipped in while this one waited.
        if (gelaufen)
            break;
    }
}

// One missing entry is enough: the film is then looked up whole and all three entries are written
// again. Needs `m_cache` to be set.
bool ReleaseDateWorker::brauchtArbeit(const VodItem &film) const
{
    const qint64 id = film.streamId();
    return !m_cache->has(id) || !FskCache::instance().hasMovie(id) || !GenreCache::instance().has(id);
}

QCoro::Task<bool> ReleaseDateWorker::laufe(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache,
                                           QSet<QString> kino, bool manuell)
{
    // An answer ends the call with that value; no answer means that this pass may begin.
    const std::optional<bool> antwort = co_await zulassen();
    if (antwort)
        co_return *antwort;
    beginnen(manuell);
    if (!AppSettings::instance().tmdbKeyConfigured()) {
        CrashLog::note(QStringLiteral("Filmdaten-Sammler: kein TMDB-Schluessel \u2014 nichts zu sammeln (der Anbieter "
                                      "wird nicht gefragt)."));
        // The pass has already begun here and has to be ended again. The result is true because
        // false would send `runFull` round its loop once more.
        ohneArbeitBeenden();
        co_return true;
    }
    co_await FskCache::instance().init();
    // Set before the filter below, since `brauchtArbeit` reads through it.
    m_cache = std::move(cache);
    // The caches hold the whole catalogue, so that no pass evicts what an earlier one collected.
    FskCache::instance().filmeFassen(films.size());
    GenreCache::instance().fassen(films.size());
    m_cache->fassen(films.size());
    QList<VodItem> arbeit;
    for (const VodItem &film : std::as_const(films))
        if (brauchtArbeit(film) && !kuerzlichGescheitert(film.streamId()))
            arbeit.append(film);
    // Sorted before the cap, so that what an automatic pass leaves out is the end of the working
    // order. Its cinema set is empty whatever was passed.
    arbeit = reihenfolge(arbeit, clock().now().date().year(), manuell ? kino : QSet<QString>());
    m_arbeit = WorkloadGate::instance().capForAuto(arbeit);
    co_await abarbeiten(m_arbeit.size());
    m_arbeit.clear();
    co_return true;
}

qint64 ReleaseDateWorker::idAn(qsizetype index) const
{
    return m_arbeit[index].streamId();
}

QCoro::Task<MetadatenSammler::Nachschlag> ReleaseDateWorker::nachschlagen(qsizetype index, TmdbClient client)
{
    // Film and cache are copied into the coroutine, because `m_arbeit` and `m_cache` belong to the
    // pass and may change while a request is awaited.
    const VodItem film = m_arbeit[index];
    const std::shared_ptr<ReleaseDateCache> cache = m_cache;
    std::optional<ReportedFailure> fehler;
    try {
        std::optional<qint64> tmdbId;
        // An id of 0 or below counts as missing, and the film is searched by title and year.
        if (film.tmdbId() && *film.tmdbId() > 0) {
            tmdbId = *film.tmdbId();
        } else {
            QCoro::Task<std::optional<qint64>> suche = client.findMovieId(film.title(), film.year());
            tmdbId = co_await std::move(suche);
        }
        MovieSammelInfo info;
        if (tmdbId) {
            QCoro::Task<MovieSammelInfo> abfrage = client.getMovieSammelInfo(*tmdbId);
            info = co_await std::move(abfrage);
        }
        // A film the service does not know keeps the empty entries, so that it is not asked again.
        cache->put(film.streamId(), info.datum);
        // The three entries are written only after both requests, with no wait between them. A
        // request that throws leaves none behind, and the film stays open for a later pass.
        FskCache::instance().putMovie(film.streamId(), info.fsk);
        GenreCache::instance().put(film.streamId(), info.genre);
        bremse().erfolg();
    } catch (const std::exception &e) {
        fehler = ReportedFailure::from(e);
    }
    if (!fehler)
        co_return Nachschlag::fertig;
    // The collector asks the film-metadata service only: a failure without a host is counted on its track.
    if (!bremse().melde(*fehler, BremsSpur::tmdb))
        co_return Nachschlag::nochmal;
    // The brake answered true: the whole pass ends if its track is now paused, otherwise only this
    // film is given up.
    co_return bremse().pausiertAuf(BremsSpur::tmdb) ? Nachschlag::abbruch : Nachschlag::verworfen;
}

QCoro::Task<> ReleaseDateWorker::speichern()
{
    co_await m_cache->save();
    co_await FskCache::instance().save();
    co_await GenreCache::instance().save();
}

void ReleaseDateWorker::abbruchNotieren(int done, int total)
{
    // The reason is filled in last, so that a "%1" in its text is not taken for a place to fill.
    CrashLog::note(QStringLiteral("Filmdaten-Sammler abgebrochen nach %1 von %2: %3")
                       .arg(done)
                       .arg(total)
                       .arg(bremse().grundAuf(BremsSpur::tmdb).value_or(QString())));
}

} // namespace tolvek
