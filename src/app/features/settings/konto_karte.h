#pragma once

#include "core/xtream/xtream_config.h"

#include <QFrame>

#include <optional>

class QLabel;
class QProgressBar;

namespace tolvek {

class Clock;

/// The provider account of the active line: a thin bar while it is asked for, then a card with the subscription's
/// end (red once it lies in the past, else with the days left), the status and the connections. An answer without
/// an expiry or a status, a failure and the absence of a question show nothing.
class KontoKarte : public QWidget
{
    Q_OBJECT
public:
    explicit KontoKarte(QWidget *parent = nullptr, Clock *clock = nullptr);

    /// The question is on its way.
    void warten();
    /// Shows the answer; none hides the card.
    void zeigen(const std::optional<XtreamAccount> &konto);

private:
    Clock *m_clock;
    QProgressBar *m_balken;
    QFrame *m_karte;
    QLabel *m_symbol;
    QLabel *m_titel;
    QLabel *m_ablauf;
    QLabel *m_status;
    QLabel *m_verbindungen;
};

} // namespace tolvek
