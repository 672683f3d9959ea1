#pragma once

#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_client.h"
#include "features/shared/load_error.h"
#include "features/vod/vod_filter.h"
#include "features/vod/vod_sort.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvek {

class Clock;
class Scheduler;
class VodSourceList;

/// Where the film list takes its lists from. The program's own asks the provider facade of the screen, the
/// category store (one category) and the film library (all films); tests hand in their own.
struct VodQuelle
{
    std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>()> categories;
    std::function<QCoro::Task<ProviderResult<QList<VodItem>>>(QString categoryId)> category;
    std::function<QCoro::Task<ProviderResult<QList<VodItem>>>()> all;
    /// Makes the next `all` fetch the library again.
    std::function<void()> refreshAll;

    static VodQuelle vomAnbieter(XtreamClient client);
};

/// The timers and clock of the list's time rules; null members are the process's own.
struct VodListUmgebung
{
    const Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
};

/// The data side of the film list screen, without a window: the full load, the four views (a category or all
/// films, new films, continue watching, watch list), the filtered and sorted films with their cache, the paging
/// and the following of the film-data collector. Only the latest request may change the films shown; answers that
/// arrive after the state is gone change nothing. The screen rebuilds on `geaendert`.
class VodListState : public QObject
{
    Q_OBJECT
public:
    enum class Stand { laedt, fehler, geladen };

    static constexpr int kMehrAmEnde = 60;
    static constexpr double kEndAbstand = 800;
    static constexpr qsizetype kGrosseListe = 2000;
    static constexpr qint64 kListeOffenMs = 2000;
    static constexpr qint64 kSammlerTaktMs = 3000;

    /// An empty `quelle` asks the provider of the current access.
    explicit VodListState(VodQuelle quelle = {}, VodListUmgebung umgebung = {}, QObject *parent = nullptr);
    ~VodListState() override;

    /// The first load, then the continue-watching view when there is something to continue; from then on the
    /// state follows the return from a long pause and the film-data collector.
    void start();

    /// The full load: categories, the restored category's films (or all films), the reports to the new-item
    /// tracker and the collector. A failure keeps the films shown so far.
    QCoro::Task<> load();
    /// A category, none for all films; stores it as the last one.
    void setCategory(std::optional<QString> id);
    void openNew();
    void openResume();
    void openGemerkt();
    /// The continue-watching view when it is not shown and the profile has unfinished films.
    void wieBeimStart();
    /// Fetches the film library anew and loads again in the same view.
    void reload();
    /// The retry of a failed category or view request: the continue-watching and watch-list views are made
    /// again from the whole library, other views fetch the current category again.
    void retry();

    void setSearch(const QString &text);
    void setSort(VodSort sort);
    void setGrid(bool grid);

    /// The filtered and sorted films, as positions in `items()`; worked out again only when the view changed.
    const std::vector<int> &visibleItems();
    /// The next `visibleItems` filters again (the watch list or the progress changed).
    void invalidateView();
    /// How many of the visible films are built.
    int shown() const { return m_shown; }
    int total() const { return m_total; }
    /// The scroll position came within 800 pixels of the end: 60 films more.
    void onContentScroll(double position, double maxExtent);
    /// The content was entered by keys: every film.
    void restNachladen();
    /// The collector's progress changed.
    void onWorkerProgress();

    Stand stand() const { return m_stand; }
    const LadeFehler &fehler() const { return m_fehler; }
    /// The films of the current view before filtering; null before the first list.
    const std::shared_ptr<const VodSourceList> &items() const { return m_items; }
    const QList<VodCategory> &categories() const { return m_categories; }
    const QHash<QString, QString> &categoryNames() const { return m_categoryNames; }
    const std::optional<QSet<QString>> &kidsAllowed() const { return m_kidsAllowed; }
    std::optional<QString> categoryId() const { return m_categoryId; }
    VodFilterRules::View view() const;
    const QString &search() const { return m_search; }
    VodSort sort() const { return m_sort; }
    bool grid() const { return m_grid; }
    bool categoryLoading() const { return m_categoryLoading; }
    const std::optional<ProviderError> &categoryError() const { return m_categoryError; }
    int dataRevision() const { return m_dataRevision; }
    const XtreamClient &client() const { return m_client; }

signals:
    /// Rebuild: the load's state, the view or the films changed.
    void geaendert();
    /// The content goes back to its top.
    void nachOben();
    /// A full load came to an end, well or not.
    void ladungFertig();

private:
    struct FilterKey
    {
        quint64 source = 0;
        QString search;
        std::optional<QString> categoryId;
        VodFilterRules::View view = VodFilterRules::View::category;
        VodSort sort = VodSort::alphabetical;
        int dataRevision = 0;
        bool operator==(const FilterKey &) const = default;
    };

    void restoreCategory();
    void openFromLibrary(VodFilterRules::View view);
    /// The films of a request that replace the shown ones, when it is still the latest.
    QCoro::Task<> fetchItems(quint64 request, QCoro::Task<ProviderResult<QList<VodItem>>> fetch);
    /// The library's films that the continue-watching or watch-list view shows, in library order.
    QList<VodItem> viewSubset(QList<VodItem> films) const;
    bool fromLibrary() const;
    VodFilterRules rules() const;
    void startRssWatch();
    void stopRssWatch();
    void rssTick(quint64 watch);

    XtreamClient m_client;
    VodQuelle m_quelle;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    quint64 m_loads = 0;
    bool m_firstLoadDone = false;
    Stand m_stand = Stand::laedt;
    LadeFehler m_fehler;
    QString m_search;
    std::optional<QString> m_categoryId;
    VodSort m_sort = VodSort::alphabetical;
    bool m_grid = true;
    QList<VodCategory> m_categories;
    QHash<QString, QString> m_categoryNames;
    std::optional<QSet<QString>> m_kidsAllowed;
    int m_maxFsk = 0;
    bool m_showNew = false;
    bool m_showResume = false;
    bool m_showGemerkt = false;
    std::optional<qint64> m_lastWorkerRefresh;
    int m_dataRevision = 0;
    std::vector<int> m_filtered;
    std::optional<FilterKey> m_filterKey;
    bool m_rssWatch = false;
    quint64 m_rssWatchNr = 0;
    bool m_categoryRestored = false;
    std::shared_ptr<const VodSourceList> m_items;
    quint64 m_requestGen = 0;
    bool m_categoryLoading = false;
    std::optional<ProviderError> m_categoryError;
    int m_shown = 0;
    int m_total = 0;
};

} // namespace tolvek
