#pragma once

#include "features/settings/settings_page.h"

#include <QHash>
#include <QScrollArea>
#include <QStringList>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvek {

class SettingsRow;
class SportAuswahlState;
class AuswahlChip;
class TvTextField;

/// The sport selection on a phone: one scrolling column of three numbered steps (sports as chips; countries and
/// leagues with a country search and rows that open; clubs, ticker mode and goals). It shows what the state holds
/// and hands every choice to it.
class SportAuswahlHandy : public QScrollArea
{
    Q_OBJECT
public:
    SportAuswahlHandy(SportAuswahlState *state, QWidget *parent = nullptr);

    /// Shows the state as it is now.
    void aufbauen();

    /// The key under which a country row remembers whether it is opened: the marked sport, the country and
    /// whether the search hit one of its leagues.
    QString offenSchluessel(const QString &land, bool ligaTreffer) const;

signals:
    void vereinWaehlen();
    void meldungWaehlen();

private:
    QWidget *landKachel(QWidget *parent, const QString &land, bool ligaTreffer);

    SportAuswahlState *m_state;
    QWidget *m_lade;
    QWidget *m_seite;
    QVBoxLayout *m_spalte;
    QList<QLabel *> m_schrittTitel;
    std::array<AuswahlChip *, 6> m_sportChips{};
    std::array<AuswahlChip *, 6> m_markChips{};
    QWidget *m_markZeile;
    QLabel *m_info;
    QLabel *m_hinweis;
    QLabel *m_keineLaender;
    QWidget *m_suche;
    TvTextField *m_suchfeld;
    QToolButton *m_suchLeeren;
    QLabel *m_keineTreffer;
    QWidget *m_ohneBlock = nullptr;
    QWidget *m_laender = nullptr;
    QLabel *m_vereineText;
    QPushButton *m_vereinKnopf;
    SettingsRow *m_meldung;
    SettingsRow *m_tore;
    QHash<QString, bool> m_offen;
};

/// The phone's club picker, a page of its own: a search over the offered clubs, a tick per club, "remove all" in
/// the title bar and OK at the bottom. Every tick goes straight to the screen that opened it.
class VereineHandy : public SettingsPage
{
    Q_OBJECT
public:
    VereineHandy(QStringList namen, std::function<QStringList()> gewaehlt,
                 std::function<void(const QString &, bool)> umschalten, std::function<void()> leeren,
                 QWidget *parent = nullptr);

    /// Closes the page without a result.
    void schliessen();

private:
    void aufbauen();

    QStringList m_namen;
    std::function<QStringList()> m_gewaehlt;
    std::function<void(const QString &, bool)> m_umschalten;
    std::function<void()> m_leeren;
    TvTextField *m_suchfeld;
    QToolButton *m_suchLeeren;
    QVBoxLayout *m_liste;
    QWidget *m_zeilen = nullptr;
    QLabel *m_keineTreffer;
};

} // namespace tolvek
