#pragma once

#include "core/xtream/adress_wahl.h"

#include <QWidget>

#include <array>

class QLabel;

namespace tolvek {

class AuswahlChip;

/// How one server address takes part, chosen among Off, Automatic and Only this one, with the chosen mode's
/// explanation below. It only reports a choice; the page decides what the three modes become.
class AdressModusWahl : public QWidget
{
    Q_OBJECT
public:
    /// The chips are named "<name>-aus", "<name>-auto" and "<name>-an".
    AdressModusWahl(const QString &name, QWidget *parent = nullptr);

    void setModus(AdressModus modus);
    AdressModus modus() const { return m_modus; }

Q_SIGNALS:
    void gewaehlt(AdressModus modus);

protected:
    void changeEvent(QEvent *event) override;

private:
    void zeigen();

    AdressModus m_modus = AdressModus::automatisch;
    std::array<AuswahlChip *, 3> m_chips{};
    QLabel *m_erklaerung;
};

} // namespace tolvek
