#pragma once

#include "features/vod/vod_list_state.h"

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
class L;
class Clock;
class Scheduler;
class SideDrawer;
class SortKnoten;
class TvTextField;
class VodFilmGrid;
struct VodDetailUmgebung;

/// The films area of the home shell: a toolbar (grid or list, the sort menu, reload), the category column (beside
/// the content in TV mode, in a side drawer otherwise), the search field, the count, collector and category lines
/// and the films as a poster grid or a list, over the state of one screen (`VodListState`). While the full load runs
/// the whole body is one progress ring; a failed load shows the error view with a retry. A film opens its detail page;
/// the context-menu key, a secondary click or a tap in the continue-watching view opens its sheet.
class VodListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit VodListScreen(QWidget *parent = nullptr);
    /// For tests: the lists' source and the timers.
    VodListScreen(VodQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~VodListScreen() override;

    VodListState *state() const { return m_state; }
    VodFilmGrid *grid() const { return m_grid; }
    CategorySidebar *sidebar() const { return m_sidebar; }
    /// The pointer mode's drawer around the category column; null in TV mode.
    SideDrawer *schublade() const { return m_schublade; }
    QLabel *countLine() const { return m_zaehler; }
    QLabel *categoryLine() const { return m_kategorieText; }
    /// The centred text shown instead of an empty list.
    QLabel *message() const { return m_meldung; }
    QMenu *sortMenu() const { return m_sortMenue; }

    /// For tests: the surroundings of the detail pages this screen opens; unset, the program's own.
    void setDetailUmgebung(std::function<VodDetailUmgebung()> umgebung) { m_detailUmgebung = std::move(umgebung); }

    /// A tap on a film: the resume sheet in the continue-watching view, else its detail page.
    void tapItem(int row);
    /// The film's sheet: the resume sheet in the continue-watching view, else the watch-list sheet.
    void itemMenu(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void texteSetzen();
    void spalteSetzen();
    void zeilenSetzen();
    void sammlerZeileSetzen();
    void kategorieZeileSetzen();
    QString zaehlerText(const L &l) const;
    void sortMenueOeffnen();
    QCoro::Task<> openDetail(VodItem film, bool autoPlay);
    QCoro::Task<> merkenMenu(VodItem film);
    QCoro::Task<> resumeMenu(VodItem film);

    VodListState *m_state;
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
    QWidget *m_sammler;
    QLabel *m_sammlerText;
    QWidget *m_kategorie;
    QWidget *m_kategorieRing;
    QLabel *m_kategorieSymbol;
    QLabel *m_kategorieText;
    QPushButton *m_kategorieRetry;
    QStackedWidget *m_inhalt;
    VodFilmGrid *m_grid;
    QLabel *m_meldung;
    SideDrawer *m_schublade = nullptr;
    std::function<VodDetailUmgebung()> m_detailUmgebung;
};

} // namespace tolvek
