/*
 * Loads a catalogue's categories and items through hooks that a derived class fills, and keeps the
 * view, category, search and sort that apply. Two counters keep late answers out: each full load
 * raises m_loads and each item request raises m_requestGen, and an answer is compared with the
 * current number before it changes the state. Changes are announced by geaendert; a call of
 * visibleItems then filters anew if the key of the view differs, at once or on a worker. A
 * worker's positions come back through annehmen, which checks them against a third counter,
 * m_filterLauf.
 */
#include "features/shared/katalog_list_state.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/xtream/vorlade_menge.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/tv_focus_registry.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace tolvek {

KatalogListState::KatalogListState(KatalogListArt art, const Clock *clock, QObject *parent)
    : QObject(parent), m_art(std::move(art)), m_client(AppSettings::instance().xtreamConfig()),
      m_clock(clock ? *clock : Clock::system())
{
    m_shown = VorladeMenge::instance().count();
}

KatalogListState::~KatalogListState() = default;

void KatalogListState::anfangsAnsicht(int sortNr, bool grid)
{
    m_sortNr = sortNr;
    m_grid = grid;
}

void KatalogListState::start()
{
    // Call this once: a second call would connect wieBeimStart again and run it twice for one
    // signal.
    connect(&StartAnsicht::signal(), &ObservableSignal::changed, this, &KatalogListState::wieBeimStart);
    sammlerFolgen();
    startDetached(load());
}

QCoro::Task<> KatalogListState::load()
{
    const quint64 nr = ++m_loads;
    m_stand = Stand::laedt;
    emit geaendert();
    // The state may be deleted while the coroutine waits, so self is tested after each co_await
    // before a member is touched.
    QPointer<KatalogListState> self(this);
    // The categories are asked for while the caches read their files.
    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFetch = kategorienHolen();
    QCoro::Task<> caches = cachesLesen();
    co_await std::move(caches);
    if (!self)
        co_return;
    const ProviderResult<QList<VodCategory>> categories = co_await std::move(categoriesFetch);
    if (!self || nr != m_loads)
        co_return;
    if (!categories.ok()) {
        fehlgeschlagen(*categories.error);
        co_return;
    }
    kategorienUebernehmen(categories.value);
    restoreCategory();

    // The number is taken after the categories have come, so item requests begun before this point
    // turn stale. With m_requestGen at 4 the load asks as 5; a category picked meanwhile makes it
    // 6, and the load still ends as loaded but leaves m_categoryLoading to request 6.
    const quint64 request = ++m_requestGen;
    QCoro::Task<std::optional<ProviderError>> items =
        eintraegeHolen(fromLibrary() ? std::nullopt : m_categoryId, Abruf{nr, request});
    const std::optional<ProviderError> error = co_await std::move(items);
    if (!self || nr != m_loads)
        co_return;
    if (error) {
        fehlgeschlagen(*error);
        co_return;
    }
    // A category chosen meanwhile brings its own items.
    if (request == m_requestGen) {
        m_categoryLoading = false;
        m_categoryError.reset();
    }
    m_stand = Stand::geladen;
    emit geaendert();
    emit ladungFertig();
    // Failed loads return earlier, so this runs after the first load that succeeds, even if others
    // failed before it.
    if (!m_firstLoadDone) {
        m_firstLoadDone = true;
        wieBeimStart();
    }
}

void KatalogListState::fehlgeschlagen(const ProviderError &error)
{
    m_stand = Stand::fehler;
    m_fehler = ladeFehlerAus(error);
    emit geaendert();
    emit ladungFertig();
}

void KatalogListState::kategorienUebernehmen(const QList<VodCategory> &categories)
{
    m_categories = CategoryOrderStore::instance().apply(m_art.bereich, categories);
    m_categoryNames.clear();
    // The names come from the full list, so a category removed below for a child can still be
    // looked up by its id.
    for (const VodCategory &category : categories)
        m_categoryNames.insert(category.id, category.name);
    const Profile profile = ProfileManager::instance().active();
    if (profile.isKids) {
        // An empty set puts no limit on the categories beyond the adult ones; no set at all means
        // that the profile is not a child's.
        m_kidsAllowed = profile.allowedFor(m_art.bereich);
        m_maxFsk = profile.maxFsk;
        m_categories.removeIf([this](const VodCategory &c) {
            return AdultFilter::isAdultCategory(c) || (!m_kidsAllowed->isEmpty() && !m_kidsAllowed->contains(c.id));
        });
    } else {
        m_kidsAllowed.reset();
    }
}

void KatalogListState::restoreCategory()
{
    // Later loads keep the current choice, including none for all items. On the first pass a
    // stored id that is gone, or was removed for a child, gives way to the first category in the
    // user's order.
    if (m_categoryRestored)
        return;
    m_categoryRestored = true;
    const std::optional<QString> last = ProfileManager::instance().lastCategoryFor(m_art.bereich);
    if (last && std::any_of(m_categories.cbegin(), m_categories.cend(),
                            [&last](const VodCategory &c) { return c.id == *last; }))
        m_categoryId = last;
    else if (!m_categories.isEmpty())
        m_categoryId = m_categories.first().id;
}

bool KatalogListState::fromLibrary() const
{
    return (m_showNew && m_art.neuAusAllen) || m_showResume || m_showGemerkt || !m_categoryId;
}

bool KatalogListState::gilt(const Abruf &abruf) const
{
    // Load numbers start at 1, so ladung 0 marks a category or view request. Abruf{3, 7} still
    // counts while m_loads is 3, even when m_requestGen has moved on to 8; Abruf{0, 7} then does
    // not.
    return abruf.ladung ? abruf.ladung == m_loads : abruf.anfrage == m_requestGen;
}

std::optional<QSet<qint64>> KatalogListState::ansichtsAuswahl() const
{
    if (m_showResume) {
        const QHash<qint64, qint64> zeiten = fortsetzZeiten();
        QSet<qint64> ids;
        ids.reserve(zeiten.size());
        for (auto it = zeiten.cbegin(); it != zeiten.cend(); ++it)
            ids.insert(it.key());
        return ids;
    }
    if (m_showGemerkt)
        return gemerkteIds();
    // No set means no limit; an empty watch list gives an empty set instead, and callers must tell
    // the two apart.
    return std::nullopt;
}

QSet<qint64> KatalogListState::gemerkteIds() const
{
    const QList<qint64> kept = ProfileManager::instance().gemerkteFor(m_art.bereich);
    return QSet<qint64>(kept.cbegin(), kept.cend());
}

QSet<QString> KatalogListState::verborgeneKategorien() const
{
    return CategoryOrderStore::instance().hiddenFor(m_art.bereich);
}

void KatalogListState::setCategory(std::optional<QString> id)
{
    emit nachOben();
    kategorieGewaehlt(id);
    // Raised before geaendert goes out, so answers to earlier requests are already stale when
    // listeners react.
    const quint64 request = ++m_requestGen;
    m_categoryId = id;
    m_showNew = m_showResume = m_showGemerkt = false;
    m_shown = VorladeMenge::instance().count();
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    ProfileManager::instance().saveLastCategory(m_art.bereich, id);
    startDetached(anfragen(request, id));
}

void KatalogListState::openNew()
{
    m_showNew = true;
    m_showResume = m_showGemerkt = false;
    if (m_art.neuAusAllen)
        startDetached(load());
    else
        emit geaendert();
}

void KatalogListState::openResume()
{
    openFromLibrary(View::resume);
}

void KatalogListState::openGemerkt()
{
    openFromLibrary(View::gemerkt);
}

void KatalogListState::openFromLibrary(View view)
{
    m_showResume = view == View::resume;
    m_showGemerkt = view == View::gemerkt;
    m_showNew = false;
    m_categoryLoading = true;
    m_categoryError.reset();
    emit geaendert();
    const quint64 request = ++m_requestGen;
    startDetached(anfragen(request, std::nullopt));
}

QCoro::Task<> KatalogListState::anfragen(quint64 anfrage, std::optional<QString> categoryId)
{
    QPointer<KatalogListState> self(this);
    QCoro::Task<std::optional<ProviderError>> items = eintraegeHolen(std::move(categoryId), Abruf{0, anfrage});
    const std::optional<ProviderError> error = co_await std::move(items);
    if (!self || anfrage != m_requestGen)
        co_return;
    // A failure here goes to m_categoryError and leaves m_stand alone, unlike that of a full load,
    // which turns the whole state to fehler.
    m_categoryLoading = false;
    if (error)
        m_categoryError = error;
    emit geaendert();
}

void KatalogListState::wieBeimStart()
{
    if (!m_showResume && !fortsetzZeiten().isEmpty())
        openResume();
}

void KatalogListState::reload()
{
    // Must come before load, which runs at once up to its first wait.
    bibliothekVergessen();
    startDetached(load());
}

void KatalogListState::retry()
{
    if (m_showResume)
        openResume();
    else if (m_showGemerkt)
        openGemerkt();
    else
        setCategory(m_categoryId);
}

void KatalogListState::setSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    emit geaendert();
}

void KatalogListState::setSortNr(int sort)
{
    m_sortNr = sort;
    sortSpeichern(sort);
    emit geaendert();
}

void KatalogListState::setGrid(bool grid)
{
    m_grid = grid;
    gridSpeichern(grid);
    emit geaendert();
}

KatalogListState::View KatalogListState::view() const
{
    // The openers and setCategory leave at most one of the three flags set, so the order of these
    // tests decides nothing as long as new code keeps to that.
    if (m_showResume)
        return View::resume;
    if (m_showGemerkt)
        return View::gemerkt;
    if (m_showNew)
        return View::newest;
    return View::category;
}

KatalogListState::FilterKey KatalogListState::filterKey() const
{
    // The list's revision, not its address: a later list may be given the address of a freed one.
    return FilterKey{quellStand(), m_search, m_categoryId, view(), m_sortNr, m_datenStand};
}

const std::vector<int> &KatalogListState::visibleItems()
{
    FilterKey key = filterKey();
    // A view that returns to the key last filtered, such as a search typed and cleared while a
    // worker runs, is answered from m_filtered without a new run.
    if (m_filterKey == key) {
        m_total = int(m_filtered->size());
        return *m_filtered;
    }
    // Its run is under way: the items shown so far stay until it answers.
    if (m_laufKey == key)
        return *m_filtered;
    // Raised for filters run at once too, so an older worker cannot overwrite them: if run 4 is
    // still busy when the search changes, this becomes 5 and annehmen drops the answer of 4.
    const quint64 lauf = ++m_filterLauf;
    if (std::optional<FilterArbeit> arbeit = filterNebenher()) {
        m_laufKey = std::move(key);
        startDetached(nebenherFiltern(lauf, std::move(*arbeit)));
        return *m_filtered;
    }
    m_laufKey.reset();
    m_filterKey = std::move(key);
    uebernehmen(filtern());
    return *m_filtered;
}

// The worker gets arbeit and not the state, so the state may go away while it runs. The queued
// call has the state as its context and is dropped if that is deleted before delivery.
QCoro::Task<> KatalogListState::nebenherFiltern(quint64 lauf, FilterArbeit arbeit)
{
    QPointer<KatalogListState> self(this);
    // Handed over in a block of their own: awaiting a future copies its result, here a million positions.
    const QFuture<std::shared_ptr<std::vector<int>>> filtering =
        QtConcurrent::run([arbeit = std::move(arbeit)] { return std::make_shared<std::vector<int>>(arbeit()); });
    std::shared_ptr<std::vector<int>> filtered = co_await filtering;
    if (!self)
        co_return;
    // Through the event loop also when the worker was done before the await: never inside the build that asked.
    QMetaObject::invokeMethod(
        this, [this, lauf, filtered = std::move(filtered)] { annehmen(lauf, std::move(*filtered)); },
        Qt::QueuedConnection);
}

void KatalogListState::annehmen(quint64 lauf, std::vector<int> filtered)
{
    // A newer filter or a change of the rules made this answer stale.
    if (lauf != m_filterLauf)
        return;
    std::optional<FilterKey> key = std::exchange(m_laufKey, std::nullopt);
    // The view changed without being asked for since (the screen did not build meanwhile): it filters anew.
    if (key != filterKey()) {
        emit geaendert();
        return;
    }
    m_filterKey = std::move(key);
    uebernehmen(std::move(filtered));
    emit geaendert();
}

void KatalogListState::uebernehmen(std::vector<int> filtered)
{
    m_shown = VorladeMenge::instance().count();
    // A new block instead of a changed one: whoever still holds the pointer from
    // visibleItemsShared keeps the old positions intact.
    m_filtered = std::make_shared<const std::vector<int>>(std::move(filtered));
    gefiltert(qsizetype(m_filtered->size()));
    m_total = int(m_filtered->size());
}

void KatalogListState::invalidateView()
{
    // Both keys have to go. If m_laufKey stayed, visibleItems would go on waiting for a run whose
    // answer the raised number makes annehmen refuse.
    m_filterKey.reset();
    m_laufKey.reset();
    ++m_filterLauf;
}

void KatalogListState::onContentScroll(double position, double maxExtent)
{
    // With maxExtent 5000 the list grows from position 4200 on. m_shown may pass m_total: 60 of
    // 100 becomes 120, and the next call stops here, so shown is no safe bound for an index.
    if (position < maxExtent - kEndAbstand || m_shown >= m_total)
        return;
    m_shown += kMehrAmEnde;
    emit geaendert();
}

void KatalogListState::restNachladen()
{
    if (m_shown >= m_total)
        return;
    m_shown = m_total;
    emit geaendert();
}

void KatalogListState::datenErneuert()
{
    // The count is part of the filter key, so even without a signal the next visibleItems filters
    // again.
    ++m_datenStand;
    if (activeSection().value() == m_art.schalenBereich)
        emit geaendert();
}

} // namespace tolvek
