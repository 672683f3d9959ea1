#pragma once

#include "features/series/series_list_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tolvek {

class CategorySidebar;
class Clock;
class L;
class Scheduler;
class SeriesRaster;
class SideDrawer;
class SortKnoten;
class TvTextField;
struct SeriesDetailUmgebung;

/// The series area of the home shell: a toolbar (grid or list, the sort menu, reload), the category column (beside
/// the content in TV mode, in a side drawer otherwise), the search field, the count line, the status row of a
/// category request and the series as a poster grid or a list, over the state of one screen (`SeriesListState`).
/// While the full load runs the whole body is one progress ring; a failed load shows the error view with a retry. A
/// series opens its detail page; the context-menu key, a secondary click or a tap in the continue-watching view opens
/// its sheet.
class SeriesListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SeriesListScreen(QWidget *parent = nullptr);
    /// For tests: the lists' source, the clock of the age-rating updates and the timers of the search field.
    SeriesListScreen(SeriesQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~SeriesListScreen() override;

    SeriesListState *state() const { return m_state; }
    SeriesRaster *grid() const { return m_grid; }
    CategorySidebar *sidebar() const { return m_sidebar; }
    /// The pointer mode's drawer around the category column; null in TV mode.
    SideDrawer *schublade() const { return m_schublade; }
    QLabel *countLine() const { return m_zaehler; }
    QLabel *statusLine() const { return m_statusText; }
    /// The centred text shown instead of an empty list.
    QLabel *message() const { return m_meldung; }
    QMenu *sortMenu() const { return m_sortMenue; }

    /// For tests: the surroundings of the detail pages this screen opens; unset, the program's own.
    void setDetailUmgebung(std::function<SeriesDetailUmgebung()> umgebung) { m_detailUmgebung = std::move(umgebung); }

    /// A tap on a series: the resume sheet in the continue-watching view, else its detail page.
    void tapItem(int row);
    /// The series' sheet: the resume sheet in the continue-watching view, else the watch-list sheet.
    void itemMenu(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void texteSetzen();
    void spalteSetzen();
    void zeilenSetzen();
    void statusZeileSetzen();
    void sortMenueOeffnen();
    QCoro::Task<> openDetail(SeriesItem series, bool autoResume, bool vonVorne);
    QCoro::Task<> merkenMenu(SeriesItem series);
    QCoro::Task<> resumeMenu(SeriesItem series);

    SeriesListState *m_state;
    const bool m_tv;
    QPushButton *m_menue = nullptr;
    QLabel *m_titel;
    QPushButton *m_ansicht;
    SortKnoten *m_sort;
    QToolButton *m_sortKnopf;
    QMenu *m_sortMenue;
    QPushButton *m_reload;
    QStackedWidget *m_koerper;
    QWidget *m_laedt;
    QPointer<QWidget> m_fehler;
    QWidget *m_seite;
    CategorySidebar *m_sidebar;
    TvTextField *m_suche;
    QLabel *m_zaehler;
    QWidget *m_status;
    QWidget *m_statusRing;
    QLabel *m_statusSymbol;
    QLabel *m_statusText;
    QPushButton *m_statusRetry;
    QStackedWidget *m_inhalt;
    SeriesRaster *m_grid;
    QLabel *m_meldung;
    SideDrawer *m_schublade = nullptr;
    std::function<SeriesDetailUmgebung()> m_detailUmgebung;
};

} // namespace tolvek
