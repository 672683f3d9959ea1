#pragma once

#include "features/settings/settings_page.h"
#include "features/settings/sport_auswahl_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

#include <array>
#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class ProfilEinstellungen;
class SettingsRow;
class SportAuswahlHandy;
class SportAuswahlZeile;
class TvFocusScope;

/// Lets the user choose, for one profile, the sports, countries and leagues and the favourite clubs that the sport
/// features follow, how the live-score ticker reports and whether it reports every goal. Every change is stored at
/// once in the given settings, which the page that opened this one sees. From 600 logical pixels of width three
/// columns (sports, countries, leagues) over a footer, laid out for the remote control; below, one column of three
/// numbered steps.
class SportAuswahlScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr int kSchmalBis = 600;
    static constexpr int kSportSpalte = 190;
    static constexpr int kLandSpalte = 240;

    explicit SportAuswahlScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, QWidget *parent = nullptr);
    SportAuswahlScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, SportAuswahlDienste dienste,
                       QWidget *parent = nullptr);
    ~SportAuswahlScreen() override;

    SportAuswahlState &state() const { return *m_state; }
    /// The phone layout.
    bool schmal() const { return width() < kSchmalBis; }
    /// The column scopes (0 sports, 1 countries, 2 leagues) and the footer's.
    TvFocusScope *spalte(int index) const { return m_spalten[std::size_t(index)]; }
    TvFocusScope *fuss() const { return m_fuss; }

    /// The ticker-mode dialog; returns when it is closed and a choice is saved.
    QCoro::Task<> meldungWaehlen();
    /// The club picker of the marked sport; returns when it is closed.
    QCoro::Task<> vereinWaehlen();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void aufbauen();
    void sportSpalteFuellen(const L &t);
    void landSpalteFuellen(const L &t);
    void ligaSpalteFuellen(const L &t);
    void fussFuellen(const L &t);
    SportAuswahlZeile *landKnotenFuer(const QString &land);
    SportAuswahlZeile *ligaZeileFuer(const QString &schluessel, const std::function<void()> &umschalten);
    void nachLaden();

    bool spaltenTaste(int index, QKeyEvent *event);
    bool fussTaste(QKeyEvent *event);
    void inFuss();
    void inSpalte(int index);
    /// A column or the footer holds the focus.
    bool fokusHier() const;
    int spalteMitFokus() const;

    SportAuswahlState *m_state;
    std::array<TvFocusScope *, 3> m_spalten{};
    std::array<QVBoxLayout *, 3> m_spaltenListen{};
    TvFocusScope *m_fuss = nullptr;
    QLabel *m_info = nullptr;
    QWidget *m_breit = nullptr;
    SportAuswahlHandy *m_handy = nullptr;
    bool m_warSchmal = false;
    std::array<SportAuswahlZeile *, 6> m_sportZeilen{};
    QHash<QString, SportAuswahlZeile *> m_landZeilen;
    QHash<QString, SportAuswahlZeile *> m_ligaZeilen;
    QHash<QString, QWidget *> m_teile;
    QLabel *m_vereineText = nullptr;
    QPushButton *m_vereinKnopf = nullptr;
    SettingsRow *m_meldungKnopf = nullptr;
    SettingsRow *m_toreSchalter = nullptr;
};

} // namespace tolvek
