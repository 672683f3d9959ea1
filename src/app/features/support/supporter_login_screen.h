#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class TvTextField;

/// The supporter's sign-in: user name, password, the one-time code once the server asked for one, and how long the
/// session stays; a refused sign-in keeps the fields and says why in red. Success replaces it by the inbox.
class SupporterLoginScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr int kBreite = 380;
    /// The session lifetimes offered to the server, in the order shown.
    static inline const QStringList kLaufzeiten = {QStringLiteral("session"), QStringLiteral("1h"),
                                                   QStringLiteral("6h"), QStringLiteral("12h"), QStringLiteral("1d")};

    explicit SupporterLoginScreen(QWidget *parent = nullptr);

    bool beschaeftigt() const { return m_beschaeftigt; }
    QCoro::Task<> anmelden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBeschaeftigt(bool an);

    TvTextField *m_user;
    TvTextField *m_passwort;
    TvTextField *m_code;
    QComboBox *m_laufzeit;
    QLabel *m_fehler;
    QPushButton *m_knopf;
    LadeRing *m_ring;
    bool m_beschaeftigt = false;
};

} // namespace tolvek
