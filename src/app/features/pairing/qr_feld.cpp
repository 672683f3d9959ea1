/*
 * Paints a rounded white field with a QR image that is kept between paints.
 */
#include "features/pairing/qr_feld.h"

#include "features/pairing/qr_bild.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

QrFeld::QrFeld(QString text, int groesse, int rand, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_groesse(groesse), m_rand(rand)
{
    setFixedSize(groesse + 2 * rand, groesse + 2 * rand);
}

void QrFeld::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath feld;
    feld.addRoundedRect(QRectF(rect()), kEcke, kEcke);
    painter.fillPath(feld, Qt::white);
    const qreal dpr = devicePixelRatioF();
    const int pixel = qRound(m_groesse * dpr);
    // The empty image has width 0, so the first paint builds it; later a changed pixel side does,
    // such as 210 at ratio 1.5 giving 315.
    if (m_bild.width() != pixel)
        m_bild = qrBild(m_text, pixel);
    m_bild.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(m_rand, m_rand), m_bild);
}

} // namespace tolvek
