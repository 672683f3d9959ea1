#pragma once

#include "features/settings/settings_page.h"
#include "root/navigator.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class QVBoxLayout;

namespace tolvek {

class L;
class TvContentArea;

/// The root of the settings tree and the screen of the home shell's settings area: one row per settings screen or
/// group, a warning card above them while child protection has a gap, and in their place a locked card while a
/// kids profile may open the settings only with an adult's PIN. An adult's PIN holds until the shown area changes
/// (another area, the background); then the root locks again and closes the pages above it.
///
/// The focus entry "settings-first" is the locked card, else the warning card's PIN entry, else the recordings row;
/// it is the area's category entry, so that entering the area from the rail lands on it.
class SettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// `zurueck` is the bar's back button; without it the bar has none (the root was pushed as a page).
    explicit SettingsScreen(std::function<void()> zurueck = {}, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    /// The kids profile's lock was opened by an adult's PIN.
    bool entsperrt() const { return m_entsperrt; }
    /// The locked card shows in place of the rows.
    bool gesperrt() const { return m_gesperrt; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Draws the rows anew from the profiles and settings as they are now; the focus stays on the row it was on.
    void aufbauen();
    QWidget *sperrAnsicht(const L &texte, QWidget *parent);
    /// The warning card; `eintrag` is its PIN entry.
    QWidget *warnKarte(const QString &text, const QString &titel, QWidget *parent, QWidget *&eintrag);
    Navigator::Route pinZiel() const;
    /// Pushes a page and draws the rows anew once it is gone, with the focus back on the row `zeile`.
    QCoro::Task<> oeffnen(Navigator::Route route, QString zeile);
    QCoro::Task<> bildRandOeffnen();
    QCoro::Task<> entsperren();
    void sperren();
    /// The route stack's page that holds this screen (the home shell, or the root itself when it was pushed).
    QWidget *eigeneRoute() const;

    std::function<void()> m_zurueck;
    TvContentArea *m_inhalt;
    QVBoxLayout *m_spalte;
    QPointer<QWidget> m_liste;
    QPointer<QWidget> m_erster;
    QPointer<QWidget> m_route;
    bool m_entsperrt = false;
    bool m_gesperrt = false;
};

} // namespace tolvek
