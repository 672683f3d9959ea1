#pragma once

#include "features/settings/settings_page.h"

class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class RemoteService;

/// The remote maintenance page: the code to read out to a supporter, renewed while the page is open, and while a
/// supporter works on the device a red card that says so and ends the session.
class FernwartungScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Null takes the program's remote help.
    explicit FernwartungScreen(QWidget *parent = nullptr, RemoteService *remote = nullptr);
    ~FernwartungScreen() override;

    /// "ABC DEF": a space after the third character.
    static QString codeText(const QString &code);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();

    RemoteService &m_remote;
    LadeRing *m_ring;
    QLabel *m_code;
    QLabel *m_hinweis;
    QWidget *m_alarm;
    QLabel *m_alarmText;
    QPushButton *m_beenden;
};

} // namespace tolvek
