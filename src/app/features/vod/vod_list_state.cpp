#include "features/vod/vod_list_state.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/kategorie_bestand.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/vorlade_menge.h"
#include "features/home/rail_order.h"
#include "features/shared/start_ansicht.h"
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
    auto shared = std::make_shared<const XtreamClient>(std::move(client));
    return {[shared] { return shared->getVodCategories(); },
            [](QString id) { return KategorieBestand::instance().filme(std::move(id)); },
            [] { return VodLibrary::instance().get(); }, [] { VodLibrary::instance().refresh(); }};
}

VodListState::VodListState(VodQuelle quelle, VodListUmgebung umgebung, QObject *parent)
    : QObject(parent), m_client(AppSettings::instance().xtreamConfig()),
      m_quelle(quelle.categories ? std::move(quelle) : VodQuelle::vomAnbieter(m_client)),
      m_clock(umgebung.clock ? *umgebung.clock : Clock::system()),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system())
{
    const ProfileManager &profiles = ProfileManager::instance();
    m_sort = VodSortLabel::fromIndex(profiles.vodSortIndex());
    m_grid = profiles.vodGridView();
    m_shown = VorladeMenge::instance().count();
}

VodListState::~VodListState() = default;

void VodListState::start()
{
    connect(&StartAnsicht::signal(), &ObservableSignal::changed, this, &VodListState::wieBeimStart);
    connect(&ReleaseDateWorker::instance().progress(), &ObservableSignal::changed, this,
            &VodListState::onWorkerProgress);
    startDetached(load());
}

QCoro::Task<> VodListState::load()
{
    const quint64 nr = ++m_loads;
    m_stand = Stand::laedt;
    emit geaendert();
    QPointer<VodListState> self(this);
    // The categories are asked for while the two caches read their files.
    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFetch = m_quelle.categories();
    QCoro::Task<> releaseInit = ReleaseDateCache::instance().init();
    co_await std::move(releaseInit);
    if (!self)
        co_return;
    QCoro::Task<> fskInit = FskCache::instance().init();
    co_await std::move(fskInit);
    if (!self)
        co_return;
    const ProviderResult<QList<VodCategory>> categories = co_await std::move(categoriesFetch);
    if (!self || nr != m_loads)
        co_return;
    const auto fail = [this](const ProviderError &error) {
        m_stand = Stand::fehler;
        m_fehler = LadeFehler{error.message};
        emit geaendert();
        emit ladungFertig();
    };
    if (!categories.ok()) {
        fail(*categories.error);
        co_return;
    }

    m_categories = CategoryOrderStore::instance().apply(kFilmListBereich, categories.value);
    m_categoryNames.clear();
    for (const VodCategory &category : categories.value)
        m_categoryNames.insert(category.id, category.name);
    const Profile profile = ProfileManager::instance().active();
    if (profile.isKids) {
        m_kidsAllowed = profile.allowedFor(kFilmListBereich);
        m_maxFsk = profile.maxFsk;
        m_categories.removeIf([this](const VodCategory &c) {
            return AdultFilter::isAdultCategory(c) || (!m_kidsAllowed->isEmpty() && !m_kidsAllowed->contains(c.id));
        });
    } else {
        m_kidsAllowed.reset();
    }
    restoreCategory();

    const quint64 request = ++m_requestGen;
    QCoro::Task<FilmListResult> filmsFetch = fromLibrary() ? m_quelle.all() : m_quelle.category(*m_categoryId);
    const FilmListResult films = co_await std::move(filmsFetch);
    if (!self || nr != m_loads)
        co_return;
    if (!films.ok()) {
        fail(*films.error);
        co_return;
    }
    QHash<qint64, std::optional<QDateTime>> added;
    added.reserve(films.value.size());
    for (const VodItem &film : films.value)
        added.insert(film.streamId(), film.added());
    startDetached(NewItemsTracker::instance().syncVod(std::move(added),
                                                      NewItemsTracker::accountKey(AppSettings::instance()), m_showNew));
    startDetached(ReleaseDateWorker::instance().ensureStarted(films.value, ReleaseDateCache::shared()));

    // A category chosen meanwhile brings its own films.
    if (request == m_requestGen) {
        const QFuture<std::shared_ptr<const VodSourceList>> building = VodSourceList::build(viewSubset(films.value));
        std::shared_ptr<const VodSourceList> built = co_await building;
        if (!self || nr != m_loads)
            co_return;
        if (request == m_requestGen) {
            m_items = std::move(built);
            m_categoryLoading = false;
            m_categoryError.reset();
        }
    }
    m_stand = Stand::geladen;
    emit geaendert();
    emit ladungFertig();
    if (!m_firstLoadDone) {
        m_firstLoadDone = true;
        wieBeimStart();
    }
}

void VodListState::restoreCategory()
{
    if (m_categoryRestored)
        return;
    m_categoryRestored = true;
    const std::optional<QString> last = ProfileManager::instance().lastCategoryFor(kFilmListBereich);
    if (last && std::any_of(m_categories.cbegin(), m_categories.cend(),
                            [&last](const VodCategory &c) { return c.id == *last; }))
        m_categoryId = last;
    else if (!m_categories.isEmpty())
        m_categoryId = m_categories.first().id;
}

bool VodListState::fromLibrary() const
{
    return m_showNew || m_showResume || m_showGemerkt || !m_categoryId;
}

QList<VodItem> VodListState::viewSubset(QList<VodItem> films) const
{
    if (m_showResume) {
        const LinkedHash<qint64, MediaProgress> unfinished = ProfileManager::instance().unfinishedMovies();
        films.removeIf([&unfinished](const VodItem &film) { return !unfinished.contains(film.streamId()); });
    } else if (m_showGemerkt) {
        const QList<qint64> kept = ProfileManager::instance().gemerkteFor(kFilmListBereich);
        const QSet<qint64> keptSet(kept.cbegin(), kept.cend());
        films.removeIf([&keptSet](const VodItem &film) { return !keptSet.contains(film.streamId()); });
    }
    return films;
}

void VodListState::setCategory(std::optional<QString> id)
{
    emit nachOben();
    CrashLog::note(QStringLiteral("vod: Kategorie=") + id.value_or(QStringLiteral("ALLE")));
    const quint64 request = ++m_requestGen;
    m_categoryId = id;
    m_showNew = m_showResume = m_showGemerkt = false;
    m_shown = VorladeMenge::instance().count();
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    ProfileManager::instance().saveLastCategory(kFilmListBereich, id);
    // All films come from the library the start pages and the search hold already.
    startDetached(fetchItems(request, id ? m_quelle.category(*id) : m_quelle.all()));
}

void VodListState::openNew()
{
    m_showNew = true;
    m_showResume = m_showGemerkt = false;
    startDetached(load());
}

void VodListState::openResume()
{
    openFromLibrary(VodFilterRules::View::resume);
}

void VodListState::openGemerkt()
{
    openFromLibrary(VodFilterRules::View::gemerkt);
}

void VodListState::openFromLibrary(VodFilterRules::View view)
{
    m_showResume = view == VodFilterRules::View::resume;
    m_showGemerkt = view == VodFilterRules::View::gemerkt;
    m_showNew = false;
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    const quint64 request = ++m_requestGen;
    startDetached(fetchItems(request, m_quelle.all()));
}

QCoro::Task<> VodListState::fetchItems(quint64 request, QCoro::Task<FilmListResult> fetch)
{
    QPointer<VodListState> self(this);
    const FilmListResult films = co_await std::move(fetch);
    if (!self || request != m_requestGen)
        co_return;
    if (!films.ok()) {
        m_categoryLoading = false;
        m_categoryError = films.error;
        emit geaendert();
        co_return;
    }
    const QFuture<std::shared_ptr<const VodSourceList>> building = VodSourceList::build(viewSubset(films.value));
    std::shared_ptr<const VodSourceList> built = co_await building;
    if (!self || request != m_requestGen)
        co_return;
    m_items = std::move(built);
    m_categoryLoading = false;
    emit geaendert();
}

void VodListState::wieBeimStart()
{
    if (!m_showResume && !ProfileManager::instance().unfinishedMovies().isEmpty())
        openResume();
}

void VodListState::reload()
{
    m_quelle.refreshAll();
    startDetached(load());
}

void VodListState::retry()
{
    if (m_showResume)
        openResume();
    else if (m_showGemerkt)
        openGemerkt();
    else
        setCategory(m_categoryId);
}

void VodListState::setSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    emit geaendert();
}

void VodListState::setSort(VodSort sort)
{
    m_sort = sort;
    ProfileManager::instance().saveUiPrefs(UiPrefs{.vodSort = int(sort)});
    emit geaendert();
}

void VodListState::setGrid(bool grid)
{
    m_grid = grid;
    ProfileManager::instance().saveUiPrefs(UiPrefs{.vodGrid = grid});
    emit geaendert();
}

VodFilterRules::View VodListState::view() const
{
    if (m_showResume)
        return VodFilterRules::View::resume;
    if (m_showGemerkt)
        return VodFilterRules::View::gemerkt;
    if (m_showNew)
        return VodFilterRules::View::newest;
    return VodFilterRules::View::category;
}

VodFilterRules VodListState::rules() const
{
    VodFilterRules rules;
    rules.view = view();
    rules.categoryId = m_categoryId;
    rules.search = m_search;
    rules.sort = m_sort;
    rules.kidsAllowed = m_kidsAllowed;
    rules.maxFsk = m_maxFsk;
    rules.hidden = CategoryOrderStore::instance().hiddenFor(kFilmListBereich);
    const ProfileManager &profiles = ProfileManager::instance();
    if (rules.view == VodFilterRules::View::resume)
        for (const auto &[id, progress] : profiles.unfinishedMovies())
            rules.resumeAt.insert(id, progress.at);
    if (rules.view == VodFilterRules::View::gemerkt) {
        const QList<qint64> kept = profiles.gemerkteFor(kFilmListBereich);
        rules.gemerkt = QSet<qint64>(kept.cbegin(), kept.cend());
    }
    rules.nowMs = m_clock.nowMs();
    rules.releaseDate = [](qint64 id) { return ReleaseDateCache::instance().dateFor(id); };
    return rules;
}

const std::vector<int> &VodListState::visibleItems()
{
    if (!m_items) {
        m_filtered.clear();
        m_total = 0;
        return m_filtered;
    }
    // The list's revision, not its address: a later list may be given the address of a freed one.
    FilterKey key{m_items->revision(), m_search, m_categoryId, view(), m_sort, m_dataRevision};
    if (m_filterKey == key) {
        m_total = int(m_filtered.size());
        return m_filtered;
    }
    m_shown = VorladeMenge::instance().count();
    m_filterKey = std::move(key);
    m_filtered = applyVodFilters(*m_items, rules());
    if (qsizetype(m_filtered.size()) > kGrosseListe) {
        CrashLog::note(QStringLiteral("vod: gefiltert %1 Eintraege (sortiert nach %2)")
                           .arg(m_filtered.size())
                           .arg(VodSortLabel::valueName(m_sort)));
        startRssWatch();
    } else {
        stopRssWatch();
    }
    m_total = int(m_filtered.size());
    return m_filtered;
}

void VodListState::invalidateView()
{
    m_filterKey.reset();
}

void VodListState::onContentScroll(double position, double maxExtent)
{
    if (position < maxExtent - kEndAbstand || m_shown >= m_total)
        return;
    m_shown += kMehrAmEnde;
    emit geaendert();
}

void VodListState::restNachladen()
{
    if (m_shown >= m_total)
        return;
    m_shown = m_total;
    emit geaendert();
}

void VodListState::onWorkerProgress()
{
    const std::optional<ReleaseWorkerProgress> &progress = ReleaseDateWorker::instance().progress().value();
    const bool running = progress && progress->running;
    const qint64 now = m_clock.monotonicMs();
    if (running && m_lastWorkerRefresh && now - *m_lastWorkerRefresh < kSammlerTaktMs)
        return;
    m_lastWorkerRefresh = now;
    if (running)
        return;
    if (m_sort != VodSort::releaseDesc && !m_kidsAllowed)
        return;
    // The new dates and ratings count at the next build.
    ++m_dataRevision;
    if (activeSection().value() == Bereich::vod)
        emit geaendert();
}

void VodListState::startRssWatch()
{
    if (m_rssWatch)
        return;
    m_rssWatch = true;
    const quint64 watch = ++m_rssWatchNr;
    m_scheduler.nachMs(kListeOffenMs, this, [this, watch] { rssTick(watch); });
}

void VodListState::stopRssWatch()
{
    m_rssWatch = false;
}

void VodListState::rssTick(quint64 watch)
{
    if (!m_rssWatch || watch != m_rssWatchNr)
        return;
    CrashLog::note(QStringLiteral("vod: Liste offen"));
    m_scheduler.nachMs(kListeOffenMs, this, [this, watch] { rssTick(watch); });
}

} // namespace tolvek
