#include "features/shared/bild_rahmen.h"

namespace tolvek {

BildRahmen::BildRahmen(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child ? child : new QWidget)
{
    m_child->setParent(this);
    anordnen();
}

void BildRahmen::setRand(const BildRand &rand)
{
    m_rand = rand;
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
    const int x = int(w * m_rand.waagerecht / 100), y = int(h * m_rand.senkrecht / 100);
    m_child->setGeometry(x, y, qMax(0, w - 2 * x), qMax(0, h - 2 * y));
}

} // namespace tolvek
