/*
 * Loads the series of the current view, prepares them on a worker and keeps them as an immutable
 * shared source that filtering, counting and the grid read. Each wait during a load is followed by
 * a check that the state still exists and the request still counts, so a late answer cannot
 * replace a newer list. A revision number rises with every list taken over and tells cached
 * results that they are out of date. News from the age-rating collector is slowed down before it
 * renews a child profile's list.
 */
#include "features/series/series_list_state.h"

#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/kategorie_bestand.h"
#include "core/xtream/series_library.h"
#include "features/home/rail_order.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

namespace {

const QString kSerienListeBereich = QStringLiteral("series");

using SeriesListResult = ProviderResult<QList<SeriesItem>>;

} // namespace

// Only the categories use the given client, which the function keeps alive through the shared
// pointer; the other three functions go to the program-wide stores.
SeriesQuelle SeriesQuelle::vomAnbieter(XtreamClient client)
{
    auto shared = std::make_shared<const XtreamClient>(std::move(client));
    SeriesQuelle quelle;
    quelle.categories = [shared] { return shared->getSeriesCategories(); };
    quelle.category = [](QString id) { return KategorieBestand::instance().serien(std::move(id)); };
    quelle.all = [] { return SeriesLibrary::instance().get(); };
    quelle.refreshAll = [] { SeriesLibrary::instance().refresh(); };
    return quelle;
}

// A source counts as empty when its `categories` function is unset. Both lists start as the same
// empty source and not as null, so items() and filtern() work before the first load; m_shownItems
// copies m_items and therefore has to be declared after it.
SeriesListState::SeriesListState(SeriesQuelle quelle, const Clock *clock, Scheduler *scheduler, QObject *parent)
    : KatalogListState({kSerienListeBereich, Bereich::series, false}, clock, parent),
      m_quelle(quelle.categories ? std::move(quelle) : SeriesQuelle::vomAnbieter(client())),
      m_scheduler(scheduler ? *scheduler : Scheduler::system()), m_items(std::make_shared<const SeriesSource>()),
      m_shownItems(m_items)
{
    const ProfileManager &profiles = ProfileManager::instance();
    anfangsAnsicht(int(SeriesSortLabel::fromIndex(profiles.seriesSortIndex())), profiles.seriesGridView());
}

SeriesListState::~SeriesListState() = default;

void SeriesListState::sammlerFolgen()
{
    connect(&SeriesFskWorker::instance().generation(), &ObservableSignal::changed, this,
            &SeriesListState::onFskUpdate);
}

QCoro::Task<ProviderResult<QList<VodCategory>>> SeriesListState::kategorienHolen()
{
    return m_quelle.categories();
}

QCoro::Task<> SeriesListState::cachesLesen()
{
    return FskCache::instance().init();
}

QCoro::Task<std::optional<ProviderError>> SeriesListState::eintraegeHolen(std::optional<QString> categoryId,
                                                                          Abruf abruf)
{
    // The coroutine may resume after the state is gone; `self` is tested before any member is
    // used.
    QPointer<SeriesListState> self(this);
    QCoro::Task<SeriesListResult> fetch = categoryId ? m_quelle.category(*categoryId) : m_quelle.all();
    SeriesListResult series = co_await std::move(fetch);
    // A failed or outdated load ends here and leaves the list shown so far in place.
    if (!self || !gilt(abruf) || !series.ok())
        co_return series.error;
    // Reported before the request is checked, so a full load still reaches the collector and the
    // tracker when another request has replaced this one. It also has to come before series.value
    // is moved from below.
    if (abruf.ladung) {
        startDetached(SeriesFskWorker::instance().ensureStarted(series.value));
        startDetached(NewItemsTracker::instance().syncSeriesList(
            series.value, NewItemsTracker::accountKey(AppSettings::instance()), false));
    }
    // Spares the costly build when another request has come in meanwhile.
    if (!anfrageAktuell(abruf.anfrage))
        co_return std::nullopt;
    // viewSubset() reads this state and so runs here; only the building of the source goes to the
    // worker.
    const QFuture<std::shared_ptr<const SeriesSource>> building =
        SeriesSource::build(viewSubset(std::move(series.value)));
    std::shared_ptr<const SeriesSource> built = co_await building;
    // Building took time as well, so all conditions are tested again. The revision rises together
    // with the list, which makes a new list of equal length noticeable too.
    if (self && gilt(abruf) && anfrageAktuell(abruf.anfrage)) {
        m_items = std::move(built);
        ++m_itemsRevision;
    }
    co_return std::nullopt;
}

QList<SeriesItem> SeriesListState::viewSubset(QList<SeriesItem> series) const
{
    // No selection keeps all series, while an empty one removes them all.
    if (const std::optional<QSet<qint64>> ids = ansichtsAuswahl())
        series.removeIf([&ids](const SeriesItem &item) { return !ids->contains(item.seriesId()); });
    return series;
}

void SeriesListState::bibliothekVergessen()
{
    m_quelle.refreshAll();
}

void SeriesListState::sortSpeichern(int sortNr)
{
    ProfileManager::instance().saveUiPrefs(UiPrefs{.seriesSort = sortNr});
}

void SeriesListState::gridSpeichern(bool grid)
{
    ProfileManager::instance().saveUiPrefs(UiPrefs{.seriesGrid = grid});
}

QHash<qint64, qint64> SeriesListState::fortsetzZeiten() const
{
    return zeitenAus(ProfileManager::instance().allSeriesResume());
}

SeriesFilterRules SeriesListState::rules() const
{
    SeriesFilterRules rules;
    gemeinsameRegeln(rules);
    rules.sort = sort();
    // The tracker is asked at the moment of filtering, not copied into the rules; filterNebenher()
    // therefore takes both callbacks out.
    rules.isNew = [](qint64 id) { return NewItemsTracker::instance().isNewSeries(id); };
    rules.firstSeen = [](qint64 id) { return NewItemsTracker::instance().firstSeenSeries(id); };
    return rules;
}

std::vector<int> SeriesListState::filtern()
{
    return applySeriesFilters(*m_items, rules());
}

std::optional<KatalogListState::FilterArbeit> SeriesListState::filterNebenher()
{
    // A child's test asks the age-rating cache, the new view the new-item tracker.
    if (m_items->series.size() < kNebenherAb || kidsAllowed() || view() == View::newest)
        return std::nullopt;
    // What the worker gets is self-contained: rules without tracker callbacks, which the remaining
    // views do not call, and a shared pointer that keeps this list alive even if m_items is
    // replaced meanwhile.
    SeriesFilterRules regeln = rules();
    regeln.isNew = {};
    regeln.firstSeen = {};
    return [source = m_items, regeln = std::move(regeln)] { return applySeriesFilters(*source, regeln); };
}

int SeriesListState::newCount()
{
    // -1 stands for no child profile, since a size of 0 is a child profile with every category
    // allowed.
    const NewCountKey key{m_itemsRevision, kidsAllowed() ? kidsAllowed()->size() : -1,
                          verborgeneKategorien().size(), datenStand()};
    // The key is unset at first, so the first call always counts.
    if (m_newCountKey != key) {
        m_newCountKey = key;
        m_newCount = countNewSeries(*m_items, rules());
    }
    return m_newCount;
}

void SeriesListState::onFskUpdate()
{
    const qint64 now = clock().monotonicMs();
    // With the last update at 10000 and news at 11200, the timer is set to 10000 + 3000 - 11200 =
    // 1800 ms. Further news until then changes nothing, as one timer is already waiting.
    if (m_lastFskUpdate && now - *m_lastFskUpdate < kFskTaktMs) {
        // The collector's last news may come within the pause and be followed by none: they count once it is over.
        if (!m_fskNachzuholen) {
            m_fskNachzuholen = true;
            m_scheduler.nachMs(*m_lastFskUpdate + kFskTaktMs - now, this, [this] {
                // Cleared before the call, so that a timer firing a little early can set another
                // one.
                m_fskNachzuholen = false;
                onFskUpdate();
            });
        }
        return;
    }
    m_lastFskUpdate = now;
    // Outside child profiles the ratings do not decide which series are shown, so no new build is
    // needed.
    if (!kidsAllowed())
        return;
    // The new ratings count at the next build.
    datenErneuert();
}

} // namespace tolvek
