#pragma once

#include "core/config/bild_rand.h"
#include "core/config/bild_rand_info.h"

#include <QWidget>

namespace tolvek {

/// Insets its one child by the overscan margins of the picture border (percent of the width and height),
/// so that the whole interface stays inside the visible area of a television; the border itself is black.
/// Widgets inside find the applied border through `BildRandInfo::maybeOf`.
class BildRahmen : public QWidget
{
    Q_OBJECT
public:
    explicit BildRahmen(QWidget *child, QWidget *parent = nullptr);

    /// The border's horizontal margin applies left and right, its vertical one top and bottom.
    void setRand(const BildRand &rand);
    QWidget *child() const { return m_child; }
    const BildRandInfo &info() const { return m_info->value(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void anordnen();

    QWidget *m_child;
    Observable<BildRandInfo> *m_info;
    BildRand m_rand;
};

} // namespace tolvek
