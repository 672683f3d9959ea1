#pragma once

#include "core/models/vod_category.h"
#include "core/xtream/provider_result.h"
#include "core/xtream/xtream_client.h"
#include "features/shared/listen_ansicht.h"
#include "features/shared/load_error.h"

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

/// Where a catalogue list takes its lists from: the categories, the items of one category, and all items of the
/// access with a way to make the next `all` fetch them again.
template <class Item> struct KatalogQuelle
{
    std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>()> categories;
    std::function<QCoro::Task<ProviderResult<QList<Item>>>(QString categoryId)> category;
    std::function<QCoro::Task<ProviderResult<QList<Item>>>()> all;
    /// Makes the next `all` fetch the library again.
    std::function<void()> refreshAll;
};

/// What sets one catalogue list apart from the other.
struct KatalogListArt
{
    /// The area of the profile's last category, watch list and category order ("vod", "series").
    QString bereich;
    /// The home shell's area in which a collector's news rebuild the list at once.
    int schalenBereich = -1;
    /// Whether the new view loads every item of the access; otherwise it filters what was loaded last.
    bool neuAusAllen = false;
};

/// The common data side of the film and series lists, without a window: the full load (categories while the caches
/// are read, the category order and a child's categories, the restored category, then its items or all items), the
/// four views, the category and view requests of which only the latest may change the items shown, the filtered and
/// sorted positions with their cache, the paging, search, sort and grid. What differs (the items, their filter, the
/// reports after a full load, the profile's stored choices) the film and series lists add. Answers that arrive
/// after the state is gone change nothing. The screen rebuilds on `geaendert`.
class KatalogListState : public QObject
{
    Q_OBJECT
public:
    enum class Stand { laedt, fehler, geladen };
    using View = ListenAnsicht;

    static constexpr int kMehrAmEnde = 60;
    static constexpr double kEndAbstand = 800;
    /// From this many items on a list is filtered on a worker.
    static constexpr qsizetype kNebenherAb = 5'000;

    ~KatalogListState() override;

    /// The first load, then the continue-watching view when there is something to continue; from then on the
    /// state follows the return from a long pause and the collector of the list's data.
    void start();

    /// The full load: categories, the restored category's items (or all items), the reports of the loaded items.
    /// A failure keeps the items shown so far.
    QCoro::Task<> load();
    /// A category, none for all items; stores it as the last one and leaves the other views.
    void setCategory(std::optional<QString> id);
    /// The new view: the films' loads all films again, the series' filters the series loaded last.
    void openNew();
    void openResume();
    void openGemerkt();
    /// The continue-watching view when it is not shown and the profile has something to continue.
    void wieBeimStart();
    /// Fetches the library anew and loads again in the same view.
    void reload();
    /// The retry of a failed category or view request: the continue-watching and watch-list views are made
    /// again from all items, other views fetch the current category again.
    void retry();

    void setSearch(const QString &text);
    void setGrid(bool grid);
    /// The sort as its index in the list's sort labels; stored in the profile.
    void setSortNr(int sort);
    int sortNr() const { return m_sortNr; }

    /// The filtered and sorted items, as positions in the list they were filtered from (the derived states' shown
    /// list); worked out again only when the view changed. A long list is filtered on a worker: meanwhile the
    /// items shown so far stay, and `geaendert` follows when the new ones are there.
    const std::vector<int> &visibleItems();
    /// The positions `visibleItems` gave last, as the block the state keeps: the model shares it.
    const std::shared_ptr<const std::vector<int>> &visibleItemsShared() const { return m_filtered; }
    /// The next `visibleItems` filters again (the watch list or the progress changed); a filter under way for the
    /// old rules is dropped.
    void invalidateView();
    /// A filter runs on a worker for the current view.
    bool filtert() const { return m_laufKey.has_value(); }
    /// How many of the visible items are built.
    int shown() const { return m_shown; }
    int total() const { return m_total; }
    /// The scroll position came within 800 pixels of the end: 60 items more.
    void onContentScroll(double position, double maxExtent);
    /// The content was entered by keys: every item.
    void restNachladen();

    /// The count of the column's new row; none while it is not known.
    virtual std::optional<int> neuAnzahl() = 0;
    /// Whether to continue: item id → when last watched (ms).
    virtual QHash<qint64, qint64> fortsetzZeiten() const = 0;

    const QString &bereich() const { return m_art.bereich; }
    Stand stand() const { return m_stand; }
    const LadeFehler &fehler() const { return m_fehler; }
    const QList<VodCategory> &categories() const { return m_categories; }
    const QHash<QString, QString> &categoryNames() const { return m_categoryNames; }
    const std::optional<QSet<QString>> &kidsAllowed() const { return m_kidsAllowed; }
    std::optional<QString> categoryId() const { return m_categoryId; }
    View view() const;
    const QString &search() const { return m_search; }
    bool grid() const { return m_grid; }
    bool categoryLoading() const { return m_categoryLoading; }
    const std::optional<ProviderError> &categoryError() const { return m_categoryError; }
    const XtreamClient &client() const { return m_client; }

signals:
    /// Rebuild: the load's state, the view or the items changed.
    void geaendert();
    /// The content goes back to its top.
    void nachOben();
    /// A full load came to an end, well or not.
    void ladungFertig();

protected:
    /// Which request an answer belongs to: a full load (`ladung` set) or a category or view request.
    struct Abruf
    {
        quint64 ladung = 0;
        quint64 anfrage = 0;
    };

    /// `clock` null is the system's.
    KatalogListState(KatalogListArt art, const Clock *clock, QObject *parent);

    /// The list's stored sort and grid, from the profile.
    void anfangsAnsicht(int sortNr, bool grid);

    virtual QCoro::Task<ProviderResult<QList<VodCategory>>> kategorienHolen() = 0;
    /// Reads the caches the filter needs; the categories are asked for meanwhile.
    virtual QCoro::Task<> cachesLesen() = 0;
    /// Fetches the items of `categoryId` (none: all items) for `abruf`. While `abruf` still counts (`gilt`): a
    /// failure is answered; after a full load the items are reported; while its request is the latest the items
    /// of the view are built and become the shown ones. Runs after the state is gone without touching it.
    virtual QCoro::Task<std::optional<ProviderError>> eintraegeHolen(std::optional<QString> categoryId,
                                                                     Abruf abruf) = 0;
    virtual void bibliothekVergessen() = 0;
    /// Follows the list's collector; called once by `start`.
    virtual void sammlerFolgen() = 0;
    virtual void sortSpeichern(int sortNr) = 0;
    virtual void gridSpeichern(bool grid) = 0;
    /// Tells the current list from every other one.
    virtual quint64 quellStand() const = 0;
    virtual std::vector<int> filtern() = 0;
    /// A filter of the current list under the current rules that reads only what it holds, so that it may run on a
    /// worker.
    using FilterArbeit = std::function<std::vector<int>()>;
    /// The current filter as such a run when the list is long enough to be worth it and the rules ask none of the
    /// process's caches (they change on the interface thread); none: `filtern` runs at once.
    virtual std::optional<FilterArbeit> filterNebenher() { return std::nullopt; }
    /// A category was chosen.
    virtual void kategorieGewaehlt(const std::optional<QString> &) {}
    /// The visible items were filtered anew from the current list.
    virtual void gefiltert(qsizetype) {}

    bool gilt(const Abruf &abruf) const;
    bool anfrageAktuell(quint64 anfrage) const { return anfrage == m_requestGen; }
    /// The ids that the continue-watching or watch-list view keeps; none in the other views.
    std::optional<QSet<qint64>> ansichtsAuswahl() const;
    /// The ids of the profile's watch list of this area.
    QSet<qint64> gemerkteIds() const;
    /// The categories of this area the user has hidden.
    QSet<QString> verborgeneKategorien() const;
    /// Fills what the film and series filters share: the view, category and search, a child's rules, the hidden
    /// categories and the items of the continue-watching or watch-list view.
    template <class Rules> void gemeinsameRegeln(Rules &rules) const
    {
        rules.view = view();
        rules.categoryId = m_categoryId;
        rules.search = m_search;
        rules.kidsAllowed = m_kidsAllowed;
        rules.maxFsk = m_maxFsk;
        rules.hidden = verborgeneKategorien();
        if (rules.view == View::resume)
            rules.resumeAt = fortsetzZeiten();
        if (rules.view == View::gemerkt)
            rules.gemerkt = gemerkteIds();
    }
    /// Item id → when last watched, from the profile's progress entries of this area.
    template <class Eintraege> static QHash<qint64, qint64> zeitenAus(const Eintraege &eintraege)
    {
        QHash<qint64, qint64> zeiten;
        for (const auto &[id, eintrag] : eintraege)
            zeiten.insert(id, eintrag.at);
        return zeiten;
    }
    /// The collector delivered new data: it counts at the next build, shown at once while the area is visible.
    void datenErneuert();
    int datenStand() const { return m_datenStand; }
    const Clock &clock() const { return m_clock; }

private:
    struct FilterKey
    {
        quint64 source = 0;
        QString search;
        std::optional<QString> categoryId;
        View view = View::category;
        int sort = 0;
        int datenStand = 0;
        bool operator==(const FilterKey &) const = default;
    };

    FilterKey filterKey() const;
    QCoro::Task<> nebenherFiltern(quint64 lauf, FilterArbeit arbeit);
    void annehmen(quint64 lauf, std::vector<int> filtered);
    void uebernehmen(std::vector<int> filtered);
    void kategorienUebernehmen(const QList<VodCategory> &categories);
    void restoreCategory();
    bool fromLibrary() const;
    void openFromLibrary(View view);
    QCoro::Task<> anfragen(quint64 anfrage, std::optional<QString> categoryId);
    void fehlgeschlagen(const ProviderError &error);

    KatalogListArt m_art;
    XtreamClient m_client;
    const Clock &m_clock;
    quint64 m_loads = 0;
    bool m_firstLoadDone = false;
    Stand m_stand = Stand::laedt;
    LadeFehler m_fehler;
    QString m_search;
    std::optional<QString> m_categoryId;
    int m_sortNr = 0;
    bool m_grid = true;
    QList<VodCategory> m_categories;
    QHash<QString, QString> m_categoryNames;
    std::optional<QSet<QString>> m_kidsAllowed;
    int m_maxFsk = 0;
    bool m_showNew = false;
    bool m_showResume = false;
    bool m_showGemerkt = false;
    bool m_categoryRestored = false;
    int m_datenStand = 0;
    quint64 m_requestGen = 0;
    bool m_categoryLoading = false;
    std::optional<ProviderError> m_categoryError;
    std::shared_ptr<const std::vector<int>> m_filtered = std::make_shared<const std::vector<int>>();
    std::optional<FilterKey> m_filterKey;
    /// The view a worker filters for; its run is the one numbered `m_filterLauf`.
    std::optional<FilterKey> m_laufKey;
    /// Raised by every new filter and by `invalidateView`: only the latest run's answer is taken.
    quint64 m_filterLauf = 0;
    int m_shown = 0;
    int m_total = 0;
};

} // namespace tolvek
