#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace tolvek {

class SettingsRow;

/// Switches on or off the areas that belong to no playlist; it holds one, radio. The switch raises the settings'
/// revision, so the shell offers or drops the area at once.
class ExtraInhalteScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit ExtraInhalteScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> radioSchalten();
    void aufbauen();

    QLabel *m_intro;
    SettingsRow *m_radio;
    bool m_speichert = false;
};

} // namespace tolvek
