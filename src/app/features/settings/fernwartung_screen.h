#pragma once

#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"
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
    /// How long the page waits for a code before it says that the server cannot be reached: a request's connect
    /// and receive time-outs.
    static constexpr qint64 kFristMs = 16'000;

    /// Null takes the program's remote help.
    explicit FernwartungScreen(QWidget *parent = nullptr, RemoteService *remote = nullptr,
                               Scheduler &scheduler = Scheduler::system());
    ~FernwartungScreen() override;

    /// "ABC DEF": a space after the third character.
    static QString codeText(const QString &code);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    /// Waits anew for a code: the circle shows until one comes or the time is up.
    void warten();

    RemoteService &m_remote;
    SingleShot m_frist;
    bool m_nichtErreicht = false;
    QLabel *m_fehler;
    QPushButton *m_erneut;
    LadeRing *m_ring;
    QLabel *m_code;
    QLabel *m_hinweis;
    QWidget *m_alarm;
    QLabel *m_alarmText;
    QPushButton *m_beenden;
};

} // namespace tolvek
