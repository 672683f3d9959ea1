/*
 * Paints a rounded rectangle in one colour over the widget's whole area; Qt draws the children
 * afterwards and so on top. A new colour appears with the repaint that update() schedules.
 */
#include "features/settings/farb_karte.h"

#include <QPainter>

namespace tolvek {

FarbKarte::FarbKarte(const QColor &farbe, const QString &name, QWidget *parent, qreal radius)
    : QWidget(parent), m_farbe(farbe), m_radius(radius)
{
    setObjectName(name);
}

void FarbKarte::setFarbe(const QColor &farbe)
{
    m_farbe = farbe;
    update();
}

void FarbKarte::paintEvent(QPaintEvent *)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(Qt::NoPen);
    maler.setBrush(m_farbe);
    maler.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace tolvek
