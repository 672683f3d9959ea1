#pragma once

#include "core/config/bild_rand.h"

#include <QColor>
#include <QWidget>

namespace tolvek {

/// The test pattern of the picture-border pages: the band outside the border black, the visible rectangle dark
/// grey with a line along its inner edge, and in each of its corners a bracket and an arrow whose tip lies
/// exactly on the corner, so that the user can move the border until every tip is just visible. It takes all
/// the space it is given; on the setup pages it lies inside a `RandFrei`, so it spans the whole panel.
class RahmenMarken : public QWidget
{
    Q_OBJECT
public:
    RahmenMarken(const BildRand &rand, const QColor &farbe, QWidget *parent = nullptr);

    BildRand rand() const { return m_rand; }
    QColor farbe() const { return m_farbe; }
    void setRand(const BildRand &rand);
    void setFarbe(const QColor &farbe);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BildRand m_rand;
    QColor m_farbe;
};

} // namespace tolvek
