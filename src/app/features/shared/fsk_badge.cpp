/*
 * Paints a coloured age badge, as a widget or straight into a painter that another caller
 * supplies. The widget holds just an optional age and a side length: sizeHint reserves the box of
 * the turned square, and paintEvent passes the centre of its rectangle to the static malen, which
 * does all the drawing and shares no state with the widget.
 */
#include "features/shared/fsk_badge.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kEckenAnteil = 0.18;
constexpr qreal kSchriftAnteil = 0.42;
const QColor kRand(0, 0, 0, 66);

} // namespace

FskBadge::FskBadge(std::optional<int> alter, qreal groesse, QWidget *parent)
    : QWidget(parent), m_alter(alter), m_groesse(groesse)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor FskBadge::fuellung(int alter)
{
    switch (alter) {
    case 0:
        return QColor(0xFFF5F5F5);
    case 6:
        return QColor(0xFFFFD400);
    case 12:
        return QColor(0xFF66BB44);
    case 16:
        return QColor(0xFF2E9BD6);
    default:
        return QColor(0xFFE53935);
    }
}

qreal FskBadge::ausdehnung(qreal groesse)
{
    // The diagonal less what each rounded corner takes off it, plus the border's outer half-pixel.
    const qreal radius = kEckenAnteil * groesse;
    // A side of 100 has a radius of 18: the diagonal of 141.4 loses 14.9 at the corners and gains
    // 1, about 127.5, which sizeHint rounds up to 128.
    return groesse * std::sqrt(2.0) - 2 * radius * (std::sqrt(2.0) - 1) + 1;
}

QSize FskBadge::sizeHint() const
{
    if (!m_alter)
        return {0, 0};
    const int seite = int(std::ceil(ausdehnung(m_groesse)));
    return {seite, seite};
}

void FskBadge::malen(QPainter &painter, QPointF mitte, int alter, qreal groesse)
{
    // The inner save ends the rotation before the number is drawn, so the number stands upright;
    // the outer one gives the caller back its origin, font and pen.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(mitte);

    painter.save();
    painter.rotate(45);
    const QRectF quadrat(-groesse / 2, -groesse / 2, groesse, groesse);
    const qreal radius = kEckenAnteil * groesse;
    QPainterPath form;
    form.addRoundedRect(quadrat, radius, radius);
    painter.fillPath(form, fuellung(alter));
    // The border lies inside the square, as a box's border does.
    painter.setPen(QPen(kRand, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(quadrat.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();

    QFont schrift = painter.font();
    // A pixel size must be above zero, hence the floor of 1; a side of 40 gives 16.8, rounded to
    // 17.
    schrift.setPixelSize(qMax(1, qRound(kSchriftAnteil * groesse)));
    schrift.setWeight(QFont::ExtraBold);
    painter.setFont(schrift);
    // The fill for age 0 is nearly white, so its number is dark.
    painter.setPen(alter == 0 ? QColor(0, 0, 0, 221) : QColor(Qt::white));
    painter.drawText(QRectF(-groesse / 2, -groesse / 2, groesse, groesse), Qt::AlignCenter, QString::number(alter));
    painter.restore();
}

void FskBadge::paintEvent(QPaintEvent *)
{
    if (!m_alter)
        return;
    QPainter painter(this);
    malen(painter, QRectF(rect()).center(), *m_alter, m_groesse);
}

} // namespace tolvek
