#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace tolvek {

class SettingsRow;

/// Whether the program starts by itself: after the box is switched on (here: at the user's login to the desktop,
/// through the autostart entry) and after it wakes from standby (only stored here). Both switches are stored and
/// sent together to the native side of "qvn/autostart", which may be missing.
class AutoStartSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit AutoStartSettingsScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> eintragLesen();
    QCoro::Task<> schalten(bool beimStart);
    /// Stores both switches, puts the autostart entry in line with the first, and tells the native side.
    QCoro::Task<> apply(bool eintragAendern);
    void aufbauen();

    QLabel *m_intro;
    SettingsRow *m_boot;
    SettingsRow *m_wake;
    QLabel *m_infoTitel;
    QLabel *m_infoText;
    QLabel *m_infoFehlt;
    /// Whether the autostart entry starts this program, as last read from the disk.
    bool m_eintrag = false;
};

} // namespace tolvek
