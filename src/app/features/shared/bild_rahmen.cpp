#include "features/shared/bild_rahmen.h"

namespace tolvek {

BildRahmen::BildRahmen(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child ? child : new QWidget)
{
    m_child->setParent(this);
    anordnen();
}

void BildRahmen::setRand(double links, double oben, double rechts, double unten)
{
    m_links = links;
    m_oben = oben;
    m_rechts = rechts;
    m_unten = unten;
    anordnen();
}

void BildRahmen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void BildRahmen::anordnen()
{
    const int w = width(), h = height();
    const int l = int(w * m_links / 100), r = int(w * m_rechts / 100);
    const int t = int(h * m_oben / 100), b = int(h * m_unten / 100);
    m_child->setGeometry(l, t, qMax(0, w - l - r), qMax(0, h - t - b));
}

} // namespace tolvek
