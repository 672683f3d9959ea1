#pragma once

#include "core/pairing/pair_service.h"
#include "core/utils/scheduler.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLabel;

namespace tolvek {

class LadeRing;

/// The receiving side of pairing: shows a fresh code and its QR code and asks the maker's server every 3 seconds
/// whether another device left access data under it. Closes with true once they are stored, with false when its
/// time is up; Back leaves it without a result. Polls may overlap; a transfer is applied once.
class PairReceiveScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr qint64 kTaktMs = 3000;
    static constexpr int kWartezeitS = 600;
    /// The side of the QR code and the white margin around it, in logical pixels.
    static constexpr int kQrGroesse = 210;
    static constexpr int kQrRand = 12;

    explicit PairReceiveScreen(QWidget *parent = nullptr, PairService &service = PairService::instance(),
                               Scheduler &scheduler = Scheduler::system());

    /// The code for the screen's life.
    QString code() const { return m_code; }
    /// What the QR code holds.
    QString qrText() const;
    /// The code in groups of four, separated by a blank.
    static QString pretty(const QString &code);
    /// Seconds as whole minutes, a colon and two digits of seconds ("10:00", "9:57").
    static QString restzeit(int seconds);

protected:
    void changeEvent(QEvent *event) override;

private:
    void planen();
    void takt();
    QCoro::Task<> abfragen();
    QCoro::Task<> anwenden(PairTransfer transfer);
    void aktualisieren();

    PairService &m_service;
    Scheduler &m_scheduler;
    QString m_code;
    // The pending tick lives as long as this; deleting it cancels the timer.
    QPointer<QObject> m_takt;
    int m_rest = kWartezeitS;
    bool m_fertig = false;
    bool m_anwenden = false;
    bool m_fehler = false;
    QLabel *m_intro;
    QLabel *m_codeText;
    LadeRing *m_ring;
    QLabel *m_status;
    QLabel *m_fehlerText;
};

} // namespace tolvek
