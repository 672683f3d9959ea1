/*
 * Paints the border test pattern. The widget keeps the border and the colour, its setters request
 * a repaint when a value really changes, and paintEvent hands both to a RahmenMaler, which derives
 * all shapes from the canvas size.
 */
#include "features/shared/rahmen_marken.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolvek {

namespace {

constexpr QRgb kSichtbar = 0xFF1C1C1C;

// Paints the pattern for one border and colour onto a canvas of `groesse`.
struct RahmenMaler
{
    BildRand rand;
    QColor farbe;

    void paint(QPainter &painter, const QSizeF &groesse) const
    {
        const QRectF leinwand(QPointF(0, 0), groesse);
        const QRectF v = leinwand.marginsRemoved(rand.abstaendeFuer(groesse));
        painter.setRenderHint(QPainter::Antialiasing);

        // With the odd-even rule the inner rectangle, covered twice, becomes a hole, so only the
        // band turns black.
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(leinwand);
        band.addRect(v);
        painter.fillPath(band, Qt::black);
        painter.fillRect(v, QColor::fromRgba(kSichtbar));

        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(farbe, 6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // Inset by half the pen's width, so the line's outer edge meets the edge of `v`.
        painter.drawRect(v.adjusted(3, 3, -3, -3));

        const qreal m = std::min(v.width(), v.height());
        // Sizes follow the shorter side within limits: 500 gives an arm of 60 and an arrow of 80,
        // while 1000 would give 120 and 160 and is held at 90 and 120.
        const qreal arm = std::clamp(0.12 * m, 24.0, 90.0);
        const qreal pfeil = std::clamp(0.16 * m, 30.0, 120.0);
        const struct
        {
            QPointF ecke;
            qreal sx, sy; // towards the inside of v
        } ecken[] = {{v.topLeft(), 1, 1}, {v.topRight(), -1, 1}, {v.bottomLeft(), 1, -1}, {v.bottomRight(), -1, -1}};
        for (const auto &e : ecken) {
            // Takes distances from the corner towards the inside; the signs mirror them, so one
            // drawing serves four corners.
            const auto bei = [&e](qreal dx, qreal dy) { return e.ecke + QPointF(e.sx * dx, e.sy * dy); };
            QPainterPath klammer(bei(7 + arm, 7));
            klammer.lineTo(bei(7, 7));
            klammer.lineTo(bei(7, 7 + arm));
            painter.strokePath(klammer, QPen(farbe, 14, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

            painter.setPen(QPen(farbe, 8, Qt::SolidLine, Qt::RoundCap));
            // The shaft stops at 0.55, just inside the head, whose base crosses the diagonal at
            // 0.56, so the tip stays sharp.
            painter.drawLine(bei(1.6 * pfeil, 1.6 * pfeil), bei(0.55 * pfeil, 0.55 * pfeil));

            painter.setPen(Qt::NoPen);
            painter.setBrush(farbe);
            painter.drawPolygon(QPolygonF{bei(0, 0), bei(0.75 * pfeil, 0.37 * pfeil), bei(0.37 * pfeil, 0.75 * pfeil)});
            painter.setBrush(Qt::NoBrush);
        }
    }
};

} // namespace

RahmenMarken::RahmenMarken(const BildRand &rand, const QColor &farbe, QWidget *parent)
    : QWidget(parent), m_rand(rand), m_farbe(farbe)
{
    // Tells Qt that paintEvent fills the whole widget, so nothing is erased beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RahmenMarken::setRand(const BildRand &rand)
{
    if (rand == m_rand)
        return;
    m_rand = rand;
    update();
}

void RahmenMarken::setFarbe(const QColor &farbe)
{
    if (farbe == m_farbe)
        return;
    m_farbe = farbe;
    update();
}

void RahmenMarken::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RahmenMaler{m_rand, m_farbe}.paint(painter, QSizeF(size()));
}

} // namespace tolvek
