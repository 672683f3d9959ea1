#include "features/shared/bild_rahmen.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvek {

BildRahmen::BildRahmen(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child ? child : new QWidget), m_info(BildRandInfo::bereitstellen(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_child->setParent(this);
    anordnen();
}

void BildRahmen::setRand(const BildRand &rand)
{
    m_rand = rand;
    anordnen();
    update();
}

void BildRahmen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void BildRahmen::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(event->rect(), Qt::black);
}

void BildRahmen::anordnen()
{
    // Whole pixels, so that the published margins and the child's geometry agree exactly.
    const QMargins rand = m_rand.abstaendeFuer(size()).toMargins();
    const QRect innen = rect().marginsRemoved(rand);
    m_child->setGeometry(innen.isValid() ? innen : QRect());
    m_info->set(BildRandInfo{QMarginsF(rand), QSizeF(m_child->size())});
}

} // namespace tolvek
