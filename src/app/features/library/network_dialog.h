#pragma once

#include "features/shared/antwort_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QPushButton;

namespace tolvek {

class ErgebnisZeile;
class LadeRing;
class TvTextField;

/// A network share as the user entered it: the normalised address, the trimmed user name and the password as typed.
struct NetzFreigabe
{
    QString address;
    QString user;
    QString password;
};

/// The dialog that takes a network share's address and sign-in. It can test the address (nothing is saved) and can
/// search the network for devices, whose proposed address then fills the address field. Adding needs an address,
/// not a successful test.
class NetworkDialog final : public AntwortDialog
{
public:
    static constexpr int kBreite = 440;
    static inline const QString kHinzufuegen = QStringLiteral("add");

    explicit NetworkDialog(QWidget *requester);
    ~NetworkDialog() override;

    /// Shows the dialog over `requester` and waits: the share, none when the dialog was left without adding.
    static QCoro::Task<std::optional<NetzFreigabe>> fragen(QWidget *requester);

private:
    QCoro::Task<> testen();
    QCoro::Task<> suchen();
    void hinzufuegen();
    /// The test button, the search button and the result row as the state says.
    void zeigen();

    TvTextField *m_adresse;
    TvTextField *m_user;
    TvTextField *m_pass;
    QPushButton *m_suchKnopf;
    QPushButton *m_testKnopf;
    LadeRing *m_testRing;
    ErgebnisZeile *m_ergebnisZeile;
    bool m_testLaeuft = false;
    std::optional<QString> m_ergebnis;
    bool m_ok = false;
    std::shared_ptr<std::optional<NetzFreigabe>> m_freigabe = std::make_shared<std::optional<NetzFreigabe>>();
};

} // namespace tolvek
