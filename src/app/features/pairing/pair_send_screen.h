#pragma once

#include "core/pairing/pair_service.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class TvTextField;

/// The sending side of pairing: the user types the code another device shows and sends this device's access data
/// there. A failed send shows the service's text and stays ready for another try; a successful one leaves only the
/// done view. The user closes the page.
class PairSendScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit PairSendScreen(QWidget *parent = nullptr, PairService &service = PairService::instance());

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> senden(QString text);
    void aktualisieren();

    PairService &m_service;
    bool m_sendet = false;
    bool m_fertig = false;
    std::optional<QString> m_fehler;
    QWidget *m_eingabe;
    QLabel *m_intro;
    TvTextField *m_feld;
    QLabel *m_fehlerText;
    QPushButton *m_senden;
    LadeRing *m_ring;
    QWidget *m_erledigt;
    QLabel *m_erledigtText;
    QPushButton *m_fertigKnopf;
};

} // namespace tolvek
