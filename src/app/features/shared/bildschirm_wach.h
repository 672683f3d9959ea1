#pragma once

#include <QWidget>

namespace tolvek {

/// Wraps content that keeps the display awake while the wrapper exists with its switch on. Each wrapper holds
/// the display through `KeepAwake`, which counts its holders process-wide, so overlapping screens release it
/// only when the last one leaves.
class BildschirmWach : public QWidget
{
    Q_OBJECT
public:
    BildschirmWach(bool on, QWidget *child, QWidget *parent = nullptr);
    ~BildschirmWach() override;

    void setOn(bool on);
    bool isOn() const { return m_on; }

private:
    void abgleichen();

    bool m_on;
    bool m_applied = false;
};

} // namespace tolvek
