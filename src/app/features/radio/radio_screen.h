#pragma once

#include "features/radio/radio_ordnung.h"
#include "features/radio/radio_player_screen.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QActionGroup;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace tolvek {

class CategorySidebar;
class Clock;
class RadioStationList;
class Scheduler;
class SideDrawer;
class TextLabel;

/// The radio area: the active profile's own stations, filtered by group and sorted, each with its star and delete
/// button; the add page, the player, and the check of all stations on request. The group column shows only with
/// two groups or more: beside the list on a television, else in the page's drawer.
class RadioScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RadioScreen(QWidget *parent = nullptr);
    RadioScreen(Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr, RadioSpielerFabrik spieler = {});
    ~RadioScreen() override;

    QString gruppe() const { return m_gruppe; }
    RadioSortierung sortierung() const { return m_sortierung; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> erstesZeigen();
    void aufbauen();
    void texteSetzen();
    void setSortierung(RadioSortierung sortierung);
    QCoro::Task<> hinzufuegenOeffnen();
    QCoro::Task<> abspielen(int row);
    QCoro::Task<> pruefenFragen();
    void fokusZurueck();

    Scheduler &m_scheduler;
    Clock &m_clock;
    RadioSpielerFabrik m_spieler;
    QString m_gruppe = kRadioAlle;
    RadioSortierung m_sortierung = RadioSortierung::eigene;
    bool m_gezeigt = false;
    bool m_geladen = false;
    bool m_leerFokussiert = false;
    bool m_tv;

    QWidget *m_leiste;
    TextLabel *m_titel;
    QPushButton *m_menue = nullptr;
    QPushButton *m_hinzufuegen;
    QPushButton *m_sortieren;
    QMenu *m_sortMenue;
    QPushButton *m_pruefen;
    CategorySidebar *m_spalte;
    QWidget *m_trenner = nullptr;
    SideDrawer *m_schublade = nullptr;
    QStackedWidget *m_stapel;
    RadioStationList *m_liste;
    QWidget *m_leer;
    QPushButton *m_leerHinzufuegen;
};

} // namespace tolvek
