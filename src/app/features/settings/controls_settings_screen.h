#pragma once

#include "core/config/key_bindings.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class SettingsRow;

/// How the application is operated: the TV mode and the bundling of quality variants as switches, and one row per
/// player action in which a remote key is learned (OK, then the key) or reset; the default keys stay active beside the
/// learned ones. A change of TV mode applies from the next start, since the window's scale is set before it opens.
class ControlsSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit ControlsSettingsScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void tastenZeilenBauen();
    QCoro::Task<> tvSetzen();
    QCoro::Task<> buendelnSetzen();
    QCoro::Task<> learnKey(PlayerAction action);
    QCoro::Task<> resetKey(PlayerAction action);
    QCoro::Task<> resetAll();
    /// Draws the rows anew, the focus back on the row (or control) named `fokus` when it was given.
    void nachSpeichern(bool gespeichert, const QString &fokus);

    bool m_tv;
    bool m_buendeln;
    const bool m_tvBeimStart;
    SettingsRow *m_tvZeile;
    QLabel *m_tvHinweis;
    SettingsRow *m_buendelnZeile;
    QLabel *m_buendelnHinweis;
    QLabel *m_lernenTitel;
    QLabel *m_lernenHinweis;
    QWidget *m_tasten = nullptr;
    QVBoxLayout *m_tastenPlatz;
    QPushButton *m_alleZuruecksetzen;
};

} // namespace tolvek
