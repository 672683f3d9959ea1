/*
 * Loads the film list for the chosen view and category, filters it and keeps track of which list
 * the visible positions belong to. eintraegeHolen fetches the films, cuts them down to the view
 * and has a VodSourceList worked out, which becomes m_items. filtern or the job from
 * filterNebenher then applies the rules to it, and gefiltert makes that list m_shownItems, which
 * the screen reads together with the positions. A wait can outlive the state or its request, so
 * the loading coroutine tests both before it stores anything. The end of a collector run can renew
 * the data, and long lists start a repeating log note.
 */
#include "features/vod/vod_list_state.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/kategorie_bestand.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/vod_library.h"
#include "features/home/rail_order.h"
#include "features/shared/tv_focus_registry.h"
#include "features/vod/vod_source_list.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

namespace {

const QString kFilmListBereich = QStringLiteral("vod");

using FilmListResult = ProviderResult<QList<VodItem>>;

} // namespace

VodQuelle VodQuelle::vomAnbieter(XtreamClient client)
{
    // The stored function may be copied; the copies share this one client, which lives as long as
    // the last of them.
    auto shared = std::make_shared<const XtreamClient>(std::move(client));
    VodQuelle quelle;
    quelle.categories = [shared] { return shared->getVodCategories(); };
    quelle.category = [](QString id) { return KategorieBestand::instance().filme(std::move(id)); };
    quelle.all = [] { return VodLibrary::instance().get(); };
    quelle.refreshAll = [] { VodLibrary::instance().refresh(); };
    return quelle;
}

// Only categories decides whether the given source is used, so a source that sets it must bring
// the other functions too. The base is built first, which is why client() can be called here.
VodListState::VodListState(VodQuelle quelle, VodListUmgebung umgebung, QObject *parent)
    : KatalogListState({kFilmListBereich, Bereich::vod, true}, umgebung.clock, parent),
      m_quelle(quelle.categories ? std::move(quelle) : VodQuelle::vomAnbieter(client())),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system())
{
    const ProfileManager &profiles = ProfileManager::instance();
    // fromIndex clamps the stored number, so an index outside the known orders still starts with a
    // valid one.
    anfangsAnsicht(int(VodSortLabel::fromIndex(profiles.vodSortIndex())), profiles.vodGridView());
}

VodListState::~VodListState() = default;

void VodListState::sammlerFolgen()
{
    connect(&ReleaseDateWorker::instance().progress(), &ObservableSignal::changed, this,
            &VodListState::onWorkerProgress);
}

QCoro::Task<ProviderResult<QList<VodCategory>>> VodListState::kategorienHolen()
{
    return m_quelle.categories();
}

QCoro::Task<> VodListState::cachesLesen()
{
    QPointer<VodListState> self(this);
    QCoro::Task<> releaseInit = ReleaseDateCache::instance().init();
    co_await std::move(releaseInit);
    if (!self)
        co_return;
    QCoro::Task<> fskInit = FskCache::instance().init();
    co_await std::move(fskInit);
}

QCoro::Task<std::optional<ProviderError>> VodListState::eintraegeHolen(std::optional<QString> categoryId,
                                                                       Abruf abruf)
{
    QPointer<VodListState> self(this);
    // All films come from the library the start pages and the search hold already.
    QCoro::Task<FilmListResult> fetch = categoryId ? m_quelle.category(*categoryId) : m_quelle.all();
    const FilmListResult films = co_await std::move(fetch);
    // self is tested first, since gilt() is a member. An overtaken or failed load leaves m_items
    // as it was.
    if (!self || !gilt(abruf) || !films.ok())
        co_return films.error;
    // Stands before the test of the request, so the films of a full load reach the tracker and the
    // collector even when the request is no longer current.
    if (abruf.ladung) {
        startDetached(NewItemsTracker::instance().syncVodList(
            films.value, NewItemsTracker::accountKey(AppSettings::instance()), view() == View::newest));
        startDetached(ReleaseDateWorker::instance().ensureStarted(films.value, ReleaseDateCache::shared()));
    }
    if (!anfrageAktuell(abruf.anfrage))
        co_return std::nullopt;
    QList<VodItem> subset = viewSubset(films.value);
    // Shared storage shows, without comparing films, that viewSubset took none out; a single
    // category's list never counts as all films.
    const bool alle = !categoryId && subset.isSharedWith(films.value);
    // Back to all films of an unchanged library: the list worked out before is taken again.
    if (alle && m_alle && m_alle->films().isSharedWith(subset)) {
        // The same object keeps its revision, so quellStand() returns the number it had for this
        // list before.
        m_items = m_alle;
        co_return std::nullopt;
    }
    const QFuture<std::shared_ptr<const VodSourceList>> building = VodSourceList::build(std::move(subset));
    std::shared_ptr<const VodSourceList> built = co_await building;
    // Tested again because working out a long list takes time; a list that comes too late is
    // dropped and no error is reported.
    if (self && gilt(abruf) && anfrageAktuell(abruf.anfrage)) {
        m_items = std::move(built);
        if (alle)
            m_alle = m_items;
    }
    co_return std::nullopt;
}

QList<VodItem> VodListState::viewSubset(QList<VodItem> films) const
{
    // Removing detaches this copy from the shared storage, so the caller's list keeps all its
    // films.
    if (const std::optional<QSet<qint64>> ids = ansichtsAuswahl())
        films.removeIf([&ids](const VodItem &film) { return !ids->contains(film.streamId()); });
    return films;
}

void VodListState::kategorieGewaehlt(const std::optional<QString> &id)
{
    CrashLog::note(QStringLiteral("vod: Kategorie=") + id.value_or(QStringLiteral("ALLE")));
}

void VodListState::bibliothekVergessen()
{
    m_quelle.refreshAll();
}

void VodListState::sortSpeichern(int sortNr)
{
    ProfileManager::instance().saveUiPrefs(UiPrefs{.vodSort = sortNr});
}

void VodListState::gridSpeichern(bool grid)
{
    ProfileManager::instance().saveUiPrefs(UiPrefs{.vodGrid = grid});
}

std::optional<int> VodListState::neuAnzahl()
{
    return NewItemsTracker::instance().neuAufDemServer();
}

QHash<qint64, qint64> VodListState::fortsetzZeiten() const
{
    return zeitenAus(ProfileManager::instance().unfinishedMovies());
}

VodFilterRules VodListState::rules() const
{
    VodFilterRules rules;
    gemeinsameRegeln(rules);
    rules.sort = sort();
    rules.nowMs = clock().nowMs();
    rules.releaseDate = [](qint64 id) { return ReleaseDateCache::instance().dateFor(id); };
    return rules;
}

quint64 VodListState::quellStand() const
{
    // Revisions start at 1, so 0 can only mean that there is no list yet.
    return m_items ? m_items->revision() : 0;
}

std::vector<int> VodListState::filtern()
{
    return m_items ? applyVodFilters(*m_items, rules()) : std::vector<int>{};
}

std::optional<KatalogListState::FilterArbeit> VodListState::filterNebenher()
{
    // A child's test asks the age-rating cache, the release order the release dates.
    if (!m_items || m_items->size() < kNebenherAb || kidsAllowed() ||
        (view() == View::category && sort() == VodSort::releaseDesc))
        return std::nullopt;
    VodFilterRules regeln = rules();
    // The job must not reach the cache. releaseKey copes with an empty function, and the only
    // order that uses it was turned away above.
    regeln.releaseDate = {};
    // Holds the list and the rules itself and not the state, so m_items can be replaced while the
    // job runs.
    return [list = m_items, regeln = std::move(regeln)] { return applyVodFilters(*list, regeln); };
}

void VodListState::gefiltert(qsizetype anzahl)
{
    // Set only once the filtering is done, so that the shown positions and their list change
    // together.
    m_shownItems = m_items;
    // A list of exactly 2000 films is not watched; one of 2001 is.
    if (anzahl > kGrosseListe) {
        CrashLog::note(QStringLiteral("vod: gefiltert %1 Eintraege (sortiert nach %2)")
                           .arg(anzahl)
                           .arg(VodSortLabel::valueName(sort())));
        startRssWatch();
    } else {
        stopRssWatch();
    }
}

void VodListState::onWorkerProgress()
{
    const std::optional<ReleaseWorkerProgress> &progress = ReleaseDateWorker::instance().progress().value();
    const bool running = progress && progress->running;
    const qint64 now = clock().monotonicMs();
    if (running && m_lastWorkerRefresh && now - *m_lastWorkerRefresh < kSammlerTaktMs)
        return;
    m_lastWorkerRefresh = now;
    // Steps of a running collector never rebuild the list; only a progress that is empty or no
    // longer running gets past here.
    if (running)
        return;
    // Release dates matter only to the release order, ratings only to a child profile; otherwise
    // the shown list would not change.
    if (sort() != VodSort::releaseDesc && !kidsAllowed())
        return;
    // The new dates and ratings count at the next build.
    datenErneuert();
}

void VodListState::startRssWatch()
{
    if (m_rssWatch)
        return;
    m_rssWatch = true;
    // The number tells an old timer from the current watch. If watch 1 stops and watch 2 starts
    // within two seconds, the pending tick of 1 finds 1 != 2 and ends, so only one chain goes on.
    const quint64 watch = ++m_rssWatchNr;
    m_scheduler.nachMs(kListeOffenMs, this, [this, watch] { rssTick(watch); });
}

void VodListState::stopRssWatch()
{
    // The pending timer is not cancelled; its tick finds the flag cleared and does not set
    // another.
    m_rssWatch = false;
}

void VodListState::rssTick(quint64 watch)
{
    if (!m_rssWatch || watch != m_rssWatchNr)
        return;
    // Only while the films area shows and nothing lies over it: a list left open behind another area or under a
    // film that plays for two hours would fill the log.
    if (activeSection().value() == int(Bereich::vod) && !m_verdeckt)
        CrashLog::note(QStringLiteral("vod: Liste offen"));
    // Goes on even when the note was left out, so the notes return once the list is visible again.
    m_scheduler.nachMs(kListeOffenMs, this, [this, watch] { rssTick(watch); });
}

} // namespace tolvek
