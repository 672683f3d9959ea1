#pragma once

#include "features/shared/list_screen_frame.h"
#include "root/navigator.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace tolvek {

class AntwortDialog;
class Clock;
class KatalogListState;
class L;
class PlakatRaster;
class Scheduler;
class SortKnoten;

/// What sets one catalogue list screen apart from the other.
struct KatalogScreenArt
{
    int sortAnzahl = 0;
    std::function<QString(int sortNr)> sortLabel;
    /// The object names of the status row's text and retry button.
    QString statusName;
    QString retryName;
};

/// The common screen of the film and series lists: a toolbar (grid or list, the sort menu, reload), the category
/// column (beside the content in TV mode, in a side drawer otherwise), the search field, the count line, the status
/// row of a category or view request and the items as a poster grid or a list, over the list's state. While the
/// full load runs the whole body is one progress ring; a failed load shows the error view with a retry. An item
/// opens its detail page; the context-menu key, a secondary click or a tap in the continue-watching view opens its
/// sheet. The film and series lists add their grid, texts, detail page and sheets. The widgets' object names start
/// with the state's area ("vod-suche", "series-suche").
class KatalogListScreen : public QWidget
{
    Q_OBJECT
public:
    ~KatalogListScreen() override;

    CategorySidebar *sidebar() const { return m_rahmen->sidebar(); }
    /// The pointer mode's drawer around the category column; null in TV mode.
    SideDrawer *schublade() const { return m_rahmen->drawer(); }
    QLabel *countLine() const { return m_rahmen->countLine(); }
    QLabel *statusLine() const { return m_statusText; }
    /// The centred text shown instead of an empty list.
    QLabel *message() const { return m_rahmen->message(); }
    QMenu *sortMenu() const { return m_sortMenue; }

    /// A tap on an item: the resume sheet in the continue-watching view, else its detail page.
    void tapItem(int row);
    /// The item's sheet: the resume sheet in the continue-watching view, else the watch-list sheet.
    void itemMenu(int row);

protected:
    /// Takes `state` and `raster` over; the screen is shown by `anzeigen` once the list's own parts are made.
    KatalogListScreen(KatalogListState *state, PlakatRaster *raster, KatalogScreenArt art, Scheduler &scheduler,
                      Clock &clock, QWidget *parent);

    /// The texts, the first build and the state's start; the last step of the list's constructor.
    void anzeigen();
    /// The small progress ring of a status row.
    static QWidget *kleinerRing(QWidget *parent);
    /// Puts a row of the list's own under the count line.
    void unterZaehler(QWidget *zeile);
    /// Builds again after the watch list or the progress changed.
    void nachAenderung();
    /// Opens a detail page and comes back to the tile it was opened from, while it is still there.
    QCoro::Task<> seiteOeffnen(Navigator::Route route);
    /// The watch-list sheet of the item `id`: its entry `merken` puts the item on the watch list or takes it off.
    QCoro::Task<> merkenFragen(AntwortDialog *blatt, QString merken, qint64 id);

    virtual QString titelText(const L &l) const = 0;
    virtual QString suchHinweis(const L &l) const = 0;
    virtual QString zaehlerText(const L &l) const = 0;
    /// The message of a child profile's empty list.
    virtual QString keineFreigabeText(const L &l) const = 0;
    /// The status row's text while a request runs.
    virtual QString ladeText(const L &l) const;
    /// Gives the grid the visible items and its look.
    virtual void rasterFuellen(const std::shared_ptr<const std::vector<int>> &sichtbar) = 0;
    /// The list's own rows are brought up to date.
    virtual void eigeneZeilenSetzen() {}
    /// The item in `row` (a valid one): its detail page, its resume sheet, its watch-list sheet.
    virtual void detailZeigen(int row) = 0;
    virtual void resumeBlatt(int row) = 0;
    virtual void merkenBlatt(int row) = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void texteSetzen();
    void spalteSetzen();
    void zeilenSetzen();
    void statusZeileSetzen();
    void sortMenueOeffnen();

    KatalogListState *m_state;
    KatalogScreenArt m_art;
    const QString m_bereich;
    bool m_angezeigt = false;
    std::unique_ptr<ListScreenFrame> m_rahmen;
    QPushButton *m_ansicht;
    SortKnoten *m_sort;
    QToolButton *m_sortKnopf;
    QMenu *m_sortMenue;
    QWidget *m_status;
    QWidget *m_statusRing;
    QLabel *m_statusSymbol;
    QLabel *m_statusText;
    QPushButton *m_statusRetry;
    PlakatRaster *m_raster;
};

} // namespace tolvek
