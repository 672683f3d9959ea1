#pragma once

#include "core/models/series_item.h"
#include "features/series/series_filter.h"
#include "features/series/series_sort.h"
#include "features/shared/katalog_list_state.h"

#include <memory>

namespace tolvek {

class Clock;
class Scheduler;

/// Where the series list takes its lists from. The program's own asks the provider facade of the screen, the
/// category store (one category) and the series library (all series); tests hand in their own.
struct SeriesQuelle : KatalogQuelle<SeriesItem>
{
    static SeriesQuelle vomAnbieter(XtreamClient client);
};

/// The series list on the common list state: all series come from the series library, the new view filters the
/// series loaded last and its row counts them, a full load reports to the new-item tracker and the age-rating
/// collector, whose news a child profile's list follows at most every 3 seconds (news within the pause when it is
/// over).
class SeriesListState : public KatalogListState
{
    Q_OBJECT
public:
    static constexpr qint64 kFskTaktMs = 3000;

    /// An empty `quelle` asks the provider of the current access; no clock or scheduler is the system's.
    explicit SeriesListState(SeriesQuelle quelle = {}, const Clock *clock = nullptr, Scheduler *scheduler = nullptr,
                             QObject *parent = nullptr);
    ~SeriesListState() override;

    void setSort(SeriesSort sort) { setSortNr(int(sort)); }
    SeriesSort sort() const { return SeriesSort(sortNr()); }
    /// The count of the column's new row over the series loaded last, kept until that list or the rules change.
    int newCount();
    /// The age-rating collector delivered.
    void onFskUpdate();

    /// The series of the current view before filtering.
    const SeriesSource &items() const { return *m_items; }
    /// The list the visible items were filtered from: the current one, or the one before while a worker filters.
    const std::shared_ptr<const SeriesSource> &shownItems() const { return m_shownItems; }
    int fskGeneration() const { return datenStand(); }

    std::optional<int> neuAnzahl() override { return newCount(); }
    QHash<qint64, qint64> fortsetzZeiten() const override;

private:
    struct NewCountKey
    {
        quint64 source = 0;
        qsizetype kidsAllowed = -1;
        qsizetype hidden = 0;
        int fskGeneration = 0;
        bool operator==(const NewCountKey &) const = default;
    };

    QCoro::Task<ProviderResult<QList<VodCategory>>> kategorienHolen() override;
    QCoro::Task<> cachesLesen() override;
    QCoro::Task<std::optional<ProviderError>> eintraegeHolen(std::optional<QString> categoryId,
                                                             Abruf abruf) override;
    void bibliothekVergessen() override;
    void sammlerFolgen() override;
    void sortSpeichern(int sortNr) override;
    void gridSpeichern(bool grid) override;
    quint64 quellStand() const override { return m_itemsRevision; }
    std::vector<int> filtern() override;
    std::optional<FilterArbeit> filterNebenher() override;
    void gefiltert(qsizetype) override { m_shownItems = m_items; }

    /// The series that the continue-watching or watch-list view shows, in the provider's order.
    QList<SeriesItem> viewSubset(QList<SeriesItem> series) const;
    SeriesFilterRules rules() const;

    SeriesQuelle m_quelle;
    Scheduler &m_scheduler;
    std::optional<qint64> m_lastFskUpdate;
    /// News came within the pause and are shown when it is over.
    bool m_fskNachzuholen = false;
    std::shared_ptr<const SeriesSource> m_items;
    std::shared_ptr<const SeriesSource> m_shownItems;
    quint64 m_itemsRevision = 0;
    std::optional<NewCountKey> m_newCountKey;
    int m_newCount = 0;
};

} // namespace tolvek
