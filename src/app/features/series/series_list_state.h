#pragma once

#include "core/models/series_item.h"
#include "core/models/vod_category.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_client.h"
#include "features/series/series_filter.h"
#include "features/series/series_sort.h"
#include "features/shared/load_error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvek {

class Clock;

/// Where the series list takes its lists from. The program's own asks the provider facade of the screen, the
/// category store (one category) and the series library (all series); tests hand in their own.
struct SeriesQuelle
{
    std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>()> categories;
    std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>(QString categoryId)> category;
    std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>()> all;
    /// Makes the next `all` fetch the library again.
    std::function<void()> refreshAll;

    static SeriesQuelle vomAnbieter(XtreamClient client);
};

/// The data side of the series list screen, without a window: the full load, the four views (a category or all
/// series, new series, continue watching, watch list), the filtered and sorted series with their cache, the count
/// of the new row, the paging and the following of the age-rating collector. Only the latest request may change
/// the series shown; answers that arrive after the state is gone change nothing. The screen rebuilds on
/// `geaendert`.
class SeriesListState : public QObject
{
    Q_OBJECT
public:
    enum class Stand { laedt, fehler, geladen };
    using View = SeriesFilterRules::View;

    static constexpr int kMehrAmEnde = 60;
    static constexpr double kEndAbstand = 800;
    static constexpr qint64 kFskTaktMs = 3000;

    /// An empty `quelle` asks the provider of the current access; no clock is the system's.
    explicit SeriesListState(SeriesQuelle quelle = {}, const Clock *clock = nullptr, QObject *parent = nullptr);
    ~SeriesListState() override;

    /// The first load, then the continue-watching view when there is something to continue; from then on the
    /// state follows the return from a long pause and the age-rating collector.
    void start();

    /// The full load: categories, the restored category's series (or all series), the reports to the new-item
    /// tracker and the age-rating collector. A failure keeps the series shown so far.
    QCoro::Task<> load();
    /// A category, none for all series; stores it as the last one and leaves the other views.
    void setCategory(std::optional<QString> id);
    /// The new series of the series loaded last; nothing is fetched.
    void openNew();
    void openResume();
    void openGemerkt();
    /// The continue-watching view when it is not shown and the profile has series to continue.
    void wieBeimStart();
    /// Fetches the series library anew and loads again in the same view.
    void reload();
    /// The retry of a failed category or view request: the continue-watching and watch-list views are made
    /// again from all series, other views fetch the current category again.
    void retry();

    void setSearch(const QString &text);
    void setSort(SeriesSort sort);
    void setGrid(bool grid);

    /// The filtered and sorted series, as positions in `items()`; worked out again only when the view changed.
    const std::vector<int> &visibleItems();
    /// The next `visibleItems` filters again (the watch list or the progress changed).
    void invalidateView();
    /// The count of the column's new row over the series loaded last, kept until that list or the rules change.
    int newCount();
    /// How many of the visible series are built.
    int shown() const { return m_shown; }
    int total() const { return m_total; }
    /// The scroll position came within 800 pixels of the end: 60 series more.
    void onContentScroll(double position, double maxExtent);
    /// The content was entered by keys: every series.
    void restNachladen();
    /// The age-rating collector delivered.
    void onFskUpdate();

    Stand stand() const { return m_stand; }
    const LadeFehler &fehler() const { return m_fehler; }
    /// The series of the current view before filtering.
    const SeriesSource &items() const { return *m_items; }
    const std::shared_ptr<const SeriesSource> &sharedItems() const { return m_items; }
    const QList<VodCategory> &categories() const { return m_categories; }
    const std::optional<QSet<QString>> &kidsAllowed() const { return m_kidsAllowed; }
    std::optional<QString> categoryId() const { return m_categoryId; }
    View view() const;
    const QString &search() const { return m_search; }
    SeriesSort sort() const { return m_sort; }
    bool grid() const { return m_grid; }
    bool categoryLoading() const { return m_categoryLoading; }
    const std::optional<ProviderError> &categoryError() const { return m_categoryError; }
    int fskGeneration() const { return m_fskGeneration; }
    const XtreamClient &client() const { return m_client; }

signals:
    /// Rebuild: the load's state, the view or the series changed.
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
        View view = View::category;
        SeriesSort sort = SeriesSort::alphabetical;
        int fskGeneration = 0;
        bool operator==(const FilterKey &) const = default;
    };
    struct NewCountKey
    {
        quint64 source = 0;
        qsizetype kidsAllowed = -1;
        qsizetype hidden = 0;
        int fskGeneration = 0;
        bool operator==(const NewCountKey &) const = default;
    };

    void restoreCategory();
    void openFromLibrary(View view);
    bool fromLibrary() const;
    /// The series of a request that replace the shown ones, when it is still the latest.
    QCoro::Task<> fetchItems(quint64 request, QCoro::Task<ProviderResult<QList<SeriesItem>>> fetch);
    /// The series that the continue-watching or watch-list view shows, in the provider's order.
    QList<SeriesItem> viewSubset(QList<SeriesItem> series) const;
    void setItems(QList<SeriesItem> series);
    SeriesFilterRules rules() const;

    XtreamClient m_client;
    SeriesQuelle m_quelle;
    const Clock &m_clock;
    quint64 m_loads = 0;
    bool m_firstLoadDone = false;
    Stand m_stand = Stand::laedt;
    LadeFehler m_fehler;
    QString m_search;
    std::optional<QString> m_categoryId;
    SeriesSort m_sort = SeriesSort::alphabetical;
    bool m_grid = true;
    QList<VodCategory> m_categories;
    std::optional<QSet<QString>> m_kidsAllowed;
    int m_maxFsk = 0;
    bool m_showNew = false;
    bool m_showResume = false;
    bool m_showGemerkt = false;
    std::optional<qint64> m_lastFskUpdate;
    int m_fskGeneration = 0;
    bool m_categoryRestored = false;
    std::shared_ptr<const SeriesSource> m_items;
    quint64 m_itemsRevision = 0;
    quint64 m_requestGen = 0;
    bool m_categoryLoading = false;
    std::optional<ProviderError> m_categoryError;
    std::vector<int> m_filtered;
    std::optional<FilterKey> m_filterKey;
    std::optional<NewCountKey> m_newCountKey;
    int m_newCount = 0;
    int m_shown = 0;
    int m_total = 0;
};

} // namespace tolvek
