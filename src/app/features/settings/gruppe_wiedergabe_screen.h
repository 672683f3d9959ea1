#pragma once

#include "features/settings/settings_page.h"
#include "root/navigator.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tolvek {

class SettingsRow;

/// The settings group of playback: eight cards with their current values, four that open a screen of their own
/// (controls, picture size, buffer, start) and four switches it stores itself (the safe picture paths of films and
/// of live TV, the next-episode button, the intro). It keeps nothing: every card is read anew from the settings.
class GruppeWiedergabeScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// How long the notice after a switch stays.
    static constexpr qint64 kHinweisMs = 3000;

    explicit GruppeWiedergabeScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    /// Shows the stored values.
    void aufbauen();
    /// Saves a switch's new position through `speichern` and shows it, or says that nothing was stored.
    QCoro::Task<> schalten(SettingsRow *zeile, std::function<QCoro::Task<bool>(bool an)> speichern,
                           std::function<void(bool an)> zuruecknehmen);
    QCoro::Task<> oeffnen(Navigator::Route route, QPointer<QWidget> zeile);
    /// Reads whether something really starts the program by itself, for the start card.
    QCoro::Task<> startPruefen();

    SettingsRow *m_steuerung;
    SettingsRow *m_bildgroesse;
    SettingsRow *m_filmPfad;
    SettingsRow *m_livePfad;
    SettingsRow *m_naechsteFolge;
    SettingsRow *m_puffer;
    SettingsRow *m_intro;
    SettingsRow *m_start;
    bool m_startetSelbst = false;
};

} // namespace tolvek
