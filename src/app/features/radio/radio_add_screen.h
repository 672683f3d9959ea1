#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvek {

class CategorySidebar;
class Clock;
class RadioAddState;
class RadioStationList;
class Scheduler;
class TvTextField;

/// The page that adds stations from the directory to the active profile's own list: thirteen fixed countries and
/// genres in a column, a name search over the whole directory, the results with their in-list mark, single adds
/// and "take over all".
class RadioAddScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RadioAddScreen(QWidget *parent = nullptr);
    RadioAddScreen(Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~RadioAddScreen() override;

    RadioAddState *state() const { return m_state; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void aufbauen();
    void spalteSetzen();
    QCoro::Task<> hinzufuegen(int row);
    QCoro::Task<> alleUebernehmen();

    RadioAddState *m_state;
    CategorySidebar *m_spalte;
    TvTextField *m_suche;
    QStackedWidget *m_stapel;
    QWidget *m_laedt;
    QWidget *m_fehlerPlatz;
    QLabel *m_nichts;
    QWidget *m_ergebnisse;
    QLabel *m_anzahl;
    QPushButton *m_alle;
    RadioStationList *m_liste;
    bool m_geladen = false;
};

} // namespace tolvek
