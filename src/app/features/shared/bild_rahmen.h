#pragma once

#include "core/config/bild_rand.h"

#include <QWidget>

namespace tolvek {

/// Insets its one child by the overscan margins of the picture border (percent of the width and height),
/// so that the whole interface stays inside the visible area of a television.
class BildRahmen : public QWidget
{
    Q_OBJECT
public:
    explicit BildRahmen(QWidget *child, QWidget *parent = nullptr);

    /// The border's horizontal margin applies left and right, its vertical one top and bottom.
    void setRand(const BildRand &rand);
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void anordnen();

    QWidget *m_child;
    BildRand m_rand;
};

} // namespace tolvek
