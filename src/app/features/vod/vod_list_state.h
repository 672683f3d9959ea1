#pragma once

#include "core/models/vod_item.h"
#include "features/shared/katalog_list_state.h"
#include "features/vod/vod_filter.h"
#include "features/vod/vod_sort.h"

#include <memory>

namespace tolvek {

class Clock;
class Scheduler;
class VodSourceList;

/// Where the film list takes its lists from. The program's own asks the provider facade of the screen, the
/// category store (one category) and the film library (all films); tests hand in their own.
struct VodQuelle : KatalogQuelle<VodItem>
{
    static VodQuelle vomAnbieter(XtreamClient client);
};

/// The timers and clock of the list's time rules; null members are the process's own.
struct VodListUmgebung
{
    const Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
};

/// The film list on the common list state: all films come from the film library, the new view loads all films,
/// the filter knows release dates and film ratings, a full load reports to the new-item tracker and the
/// film-data collector, and a large filtered list is watched in the log while it is open.
class VodListState : public KatalogListState
{
    Q_OBJECT
public:
    static constexpr qsizetype kGrosseListe = 2000;
    static constexpr qint64 kListeOffenMs = 2000;
    static constexpr qint64 kSammlerTaktMs = 3000;

    /// An empty `quelle` asks the provider of the current access.
    explicit VodListState(VodQuelle quelle = {}, VodListUmgebung umgebung = {}, QObject *parent = nullptr);
    ~VodListState() override;

    void setSort(VodSort sort) { setSortNr(int(sort)); }
    VodSort sort() const { return VodSort(sortNr()); }
    /// The collector's progress changed.
    void onWorkerProgress();
    /// Another screen lies over the list (a film's page, its player): the user does not see it, the long-list
    /// watch stays quiet.
    void setVerdeckt(bool verdeckt) { m_verdeckt = verdeckt; }

    /// The films of the current view before filtering; null before the first list.
    const std::shared_ptr<const VodSourceList> &items() const { return m_items; }
    /// The list the visible items were filtered from: the current one, or the one before while a worker filters.
    const std::shared_ptr<const VodSourceList> &shownItems() const { return m_shownItems; }
    int dataRevision() const { return datenStand(); }

    std::optional<int> neuAnzahl() override;
    QHash<qint64, qint64> fortsetzZeiten() const override;

private:
    QCoro::Task<ProviderResult<QList<VodCategory>>> kategorienHolen() override;
    QCoro::Task<> cachesLesen() override;
    QCoro::Task<std::optional<ProviderError>> eintraegeHolen(std::optional<QString> categoryId,
                                                             Abruf abruf) override;
    void bibliothekVergessen() override;
    void sammlerFolgen() override;
    void sortSpeichern(int sortNr) override;
    void gridSpeichern(bool grid) override;
    quint64 quellStand() const override;
    std::vector<int> filtern() override;
    std::optional<FilterArbeit> filterNebenher() override;
    void kategorieGewaehlt(const std::optional<QString> &id) override;
    void gefiltert(qsizetype anzahl) override;

    /// The library's films that the continue-watching or watch-list view shows, in library order.
    QList<VodItem> viewSubset(QList<VodItem> films) const;
    VodFilterRules rules() const;
    void startRssWatch();
    void stopRssWatch();
    void rssTick(quint64 watch);

    VodQuelle m_quelle;
    Scheduler &m_scheduler;
    std::optional<qint64> m_lastWorkerRefresh;
    bool m_rssWatch = false;
    bool m_verdeckt = false;
    quint64 m_rssWatchNr = 0;
    std::shared_ptr<const VodSourceList> m_items;
    std::shared_ptr<const VodSourceList> m_shownItems;
    /// The last list of all films, kept while a category shows: a million films are not worked out again on the
    /// way back.
    std::shared_ptr<const VodSourceList> m_alle;
};

} // namespace tolvek
