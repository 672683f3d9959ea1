#include "features/series/series_list_state.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/xtream/kategorie_bestand.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vorlade_menge.h"
#include "features/home/rail_order.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/tv_focus_registry.h"

#include <QPointer>

namespace tolvek {

namespace {

const QString kSerienListeBereich = QStringLiteral("series");

using SeriesListResult = ProviderResult<QList<SeriesItem>>;

} // namespace

SeriesQuelle SeriesQuelle::vomAnbieter(XtreamClient client)
{
    auto shared = std::make_shared<const XtreamClient>(std::move(client));
    return {[shared] { return shared->getSeriesCategories(); },
            [](QString id) { return KategorieBestand::instance().serien(std::move(id)); },
            [] { return SeriesLibrary::instance().get(); }, [] { SeriesLibrary::instance().refresh(); }};
}

SeriesListState::SeriesListState(SeriesQuelle quelle, const Clock *clock, QObject *parent)
    : QObject(parent), m_client(AppSettings::instance().xtreamConfig()),
      m_quelle(quelle.categories ? std::move(quelle) : SeriesQuelle::vomAnbieter(m_client)),
      m_clock(clock ? *clock : Clock::system()), m_items(std::make_shared<const SeriesSource>())
{
    const ProfileManager &profiles = ProfileManager::instance();
    m_sort = SeriesSortLabel::fromIndex(profiles.seriesSortIndex());
    m_grid = profiles.seriesGridView();
    m_shown = VorladeMenge::instance().count();
}

SeriesListState::~SeriesListState() = default;

void SeriesListState::start()
{
    connect(&StartAnsicht::signal(), &ObservableSignal::changed, this, &SeriesListState::wieBeimStart);
    connect(&SeriesFskWorker::instance().generation(), &ObservableSignal::changed, this,
            &SeriesListState::onFskUpdate);
    startDetached(load());
}

QCoro::Task<> SeriesListState::load()
{
    const quint64 nr = ++m_loads;
    m_stand = Stand::laedt;
    emit geaendert();
    QPointer<SeriesListState> self(this);
    // The categories are asked for while the age ratings are read.
    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFetch = m_quelle.categories();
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

    m_categories = CategoryOrderStore::instance().apply(kSerienListeBereich, categories.value);
    const Profile profile = ProfileManager::instance().active();
    if (profile.isKids) {
        m_kidsAllowed = profile.allowedFor(kSerienListeBereich);
        m_maxFsk = profile.maxFsk;
        m_categories.removeIf([this](const VodCategory &c) {
            return AdultFilter::isAdultCategory(c) || (!m_kidsAllowed->isEmpty() && !m_kidsAllowed->contains(c.id));
        });
    } else {
        m_kidsAllowed.reset();
    }
    restoreCategory();

    const quint64 request = ++m_requestGen;
    QCoro::Task<SeriesListResult> seriesFetch = fromLibrary() ? m_quelle.all() : m_quelle.category(*m_categoryId);
    SeriesListResult series = co_await std::move(seriesFetch);
    if (!self || nr != m_loads)
        co_return;
    if (!series.ok()) {
        fail(*series.error);
        co_return;
    }
    QHash<qint64, QString> lastModified;
    lastModified.reserve(series.value.size());
    for (const SeriesItem &item : std::as_const(series.value))
        lastModified.insert(item.seriesId(), item.lastModified());
    startDetached(SeriesFskWorker::instance().ensureStarted(series.value));
    startDetached(NewItemsTracker::instance().syncSeries(
        std::move(lastModified), NewItemsTracker::accountKey(AppSettings::instance()), false));
    // A category chosen meanwhile brings its own series.
    if (request == m_requestGen) {
        setItems(viewSubset(std::move(series.value)));
        m_categoryLoading = false;
        m_categoryError.reset();
    }
    m_stand = Stand::geladen;
    emit geaendert();
    emit ladungFertig();
    if (!m_firstLoadDone) {
        m_firstLoadDone = true;
        wieBeimStart();
    }
}

void SeriesListState::restoreCategory()
{
    if (m_categoryRestored)
        return;
    m_categoryRestored = true;
    const std::optional<QString> last = ProfileManager::instance().lastCategoryFor(kSerienListeBereich);
    if (last && std::any_of(m_categories.cbegin(), m_categories.cend(),
                            [&last](const VodCategory &c) { return c.id == *last; }))
        m_categoryId = last;
    else if (!m_categories.isEmpty())
        m_categoryId = m_categories.first().id;
}

bool SeriesListState::fromLibrary() const
{
    return m_showResume || m_showGemerkt || !m_categoryId;
}

QList<SeriesItem> SeriesListState::viewSubset(QList<SeriesItem> series) const
{
    if (m_showResume) {
        const LinkedHash<qint64, SeriesResume> resume = ProfileManager::instance().allSeriesResume();
        series.removeIf([&resume](const SeriesItem &item) { return !resume.contains(item.seriesId()); });
    } else if (m_showGemerkt) {
        const QList<qint64> kept = ProfileManager::instance().gemerkteFor(kSerienListeBereich);
        const QSet<qint64> keptSet(kept.cbegin(), kept.cend());
        series.removeIf([&keptSet](const SeriesItem &item) { return !keptSet.contains(item.seriesId()); });
    }
    return series;
}

void SeriesListState::setItems(QList<SeriesItem> series)
{
    m_items = std::make_shared<const SeriesSource>(SeriesSource::from(std::move(series)));
    ++m_itemsRevision;
}

void SeriesListState::setCategory(std::optional<QString> id)
{
    emit nachOben();
    const quint64 request = ++m_requestGen;
    m_categoryId = id;
    m_showNew = m_showResume = m_showGemerkt = false;
    m_shown = VorladeMenge::instance().count();
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    ProfileManager::instance().saveLastCategory(kSerienListeBereich, id);
    startDetached(fetchItems(request, id ? m_quelle.category(*id) : m_quelle.all()));
}

void SeriesListState::openNew()
{
    m_showNew = true;
    m_showResume = m_showGemerkt = false;
    emit geaendert();
}

void SeriesListState::openResume()
{
    openFromLibrary(View::resume);
}

void SeriesListState::openGemerkt()
{
    openFromLibrary(View::gemerkt);
}

void SeriesListState::openFromLibrary(View view)
{
    m_showResume = view == View::resume;
    m_showGemerkt = view == View::gemerkt;
    m_showNew = false;
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    const quint64 request = ++m_requestGen;
    startDetached(fetchItems(request, m_quelle.all()));
}

QCoro::Task<> SeriesListState::fetchItems(quint64 request, QCoro::Task<SeriesListResult> fetch)
{
    QPointer<SeriesListState> self(this);
    SeriesListResult series = co_await std::move(fetch);
    if (!self || request != m_requestGen)
        co_return;
    m_categoryLoading = false;
    if (!series.ok())
        m_categoryError = series.error;
    else
        setItems(viewSubset(std::move(series.value)));
    emit geaendert();
}

void SeriesListState::wieBeimStart()
{
    if (!m_showResume && !ProfileManager::instance().allSeriesResume().isEmpty())
        openResume();
}

void SeriesListState::reload()
{
    m_quelle.refreshAll();
    startDetached(load());
}

void SeriesListState::retry()
{
    if (m_showResume)
        openResume();
    else if (m_showGemerkt)
        openGemerkt();
    else
        setCategory(m_categoryId);
}

void SeriesListState::setSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    emit geaendert();
}

void SeriesListState::setSort(SeriesSort sort)
{
    m_sort = sort;
    ProfileManager::instance().saveUiPrefs(UiPrefs{.seriesSort = int(sort)});
    emit geaendert();
}

void SeriesListState::setGrid(bool grid)
{
    m_grid = grid;
    ProfileManager::instance().saveUiPrefs(UiPrefs{.seriesGrid = grid});
    emit geaendert();
}

SeriesListState::View SeriesListState::view() const
{
    if (m_showResume)
        return View::resume;
    if (m_showGemerkt)
        return View::gemerkt;
    if (m_showNew)
        return View::newest;
    return View::category;
}

SeriesFilterRules SeriesListState::rules() const
{
    SeriesFilterRules rules;
    rules.view = view();
    rules.categoryId = m_categoryId;
    rules.search = m_search;
    rules.sort = m_sort;
    rules.kidsAllowed = m_kidsAllowed;
    rules.maxFsk = m_maxFsk;
    rules.hidden = CategoryOrderStore::instance().hiddenFor(kSerienListeBereich);
    const ProfileManager &profiles = ProfileManager::instance();
    if (rules.view == View::resume)
        for (const auto &[id, resume] : profiles.allSeriesResume())
            rules.resumeAt.insert(id, resume.at);
    if (rules.view == View::gemerkt) {
        const QList<qint64> kept = profiles.gemerkteFor(kSerienListeBereich);
        rules.gemerkt = QSet<qint64>(kept.cbegin(), kept.cend());
    }
    rules.isNew = [](qint64 id) { return NewItemsTracker::instance().isNewSeries(id); };
    rules.firstSeen = [](qint64 id) { return NewItemsTracker::instance().firstSeenSeries(id); };
    return rules;
}

const std::vector<int> &SeriesListState::visibleItems()
{
    FilterKey key{m_itemsRevision, m_search, m_categoryId, view(), m_sort, m_fskGeneration};
    if (m_filterKey == key) {
        m_total = int(m_filtered.size());
        return m_filtered;
    }
    m_shown = VorladeMenge::instance().count();
    m_filterKey = std::move(key);
    m_filtered = applySeriesFilters(*m_items, rules());
    m_total = int(m_filtered.size());
    return m_filtered;
}

void SeriesListState::invalidateView()
{
    m_filterKey.reset();
}

int SeriesListState::newCount()
{
    const NewCountKey key{m_itemsRevision, m_kidsAllowed ? m_kidsAllowed->size() : -1,
                          CategoryOrderStore::instance().hiddenFor(kSerienListeBereich).size(), m_fskGeneration};
    if (m_newCountKey != key) {
        m_newCountKey = key;
        m_newCount = countNewSeries(*m_items, rules());
    }
    return m_newCount;
}

void SeriesListState::onContentScroll(double position, double maxExtent)
{
    if (position < maxExtent - kEndAbstand || m_shown >= m_total)
        return;
    m_shown += kMehrAmEnde;
    emit geaendert();
}

void SeriesListState::restNachladen()
{
    if (m_shown >= m_total)
        return;
    m_shown = m_total;
    emit geaendert();
}

void SeriesListState::onFskUpdate()
{
    const qint64 now = m_clock.monotonicMs();
    if (m_lastFskUpdate && now - *m_lastFskUpdate < kFskTaktMs)
        return;
    m_lastFskUpdate = now;
    if (!m_kidsAllowed)
        return;
    // The new ratings count at the next build.
    ++m_fskGeneration;
    if (activeSection().value() == Bereich::series)
        emit geaendert();
}

} // namespace tolvek
