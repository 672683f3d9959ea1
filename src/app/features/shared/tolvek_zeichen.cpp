/*
 * Draws two open rings and a triangle from fractions of one side length, so the picture scales to
 * any size. malen gets its whole state as arguments; paintEvent passes it the members, which the
 * setters change with a repaint. TolvekWortmarke is a label in the colour of the second ring.
 */
#include "features/shared/tolvek_zeichen.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

namespace {

// These four are shares of the side length. The last two give each ring's distance from the
// middle: 0.05 at a spread of 0, and 0.05 + 0.17 = 0.22 at 1.
constexpr qreal kRingRadius = 0.21;
constexpr qreal kZeichenStrich = 0.075;
constexpr qreal kAbstandZu = 0.05;
constexpr qreal kAbstandAuf = 0.17;
// Both rings sweep 288° clockwise on screen; Qt counts arc angles counter-clockwise, hence the negative angles.
constexpr int kBogen = -288 * 16;
// In sixteenths of a degree, as drawArc expects. The first arc runs from -36° to -324°, leaving a
// gap of 72° on its right; the second starts half a turn on, so its gap is on the left and the two
// openings face each other.
constexpr int kStartErster = -36 * 16;
constexpr int kStartZweiter = -216 * 16;
constexpr int kWortGroesse = 52;

void ring(QPainter &painter, QPointF mitte, qreal r, qreal strich, QColor farbe, int start)
{
    QPen stift(farbe, strich);
    stift.setCapStyle(Qt::RoundCap);
    painter.setPen(stift);
    painter.setBrush(Qt::NoBrush);
    // The radius runs along the middle of the stroke, so the ring reaches half a stroke width
    // further out.
    painter.drawArc(QRectF(mitte.x() - r, mitte.y() - r, 2 * r, 2 * r), start, kBogen);
}

} // namespace

TolvekZeichen::TolvekZeichen(qreal groesse, qreal spread, qreal play, QWidget *parent)
    : QWidget(parent), m_groesse(groesse), m_spread(spread), m_play(play)
{
    // A fractional size is rounded up so that the picture fits: 47.5 gives a widget of 48, while
    // painting still uses 47.5.
    const int seite = qCeil(groesse);
    setFixedSize(seite, seite);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TolvekZeichen::setSpread(qreal spread)
{
    // An unchanged value costs no repaint.
    if (spread == m_spread)
        return;
    m_spread = spread;
    update();
}

void TolvekZeichen::setPlay(qreal play)
{
    if (play == m_play)
        return;
    m_play = play;
    update();
}

QPointF TolvekZeichen::ringMitte(qreal s, qreal spread, bool zweiter)
{
    // For s = 100 the centres lie at x = 45 and 55 with a spread of 0, and at 28 and 72 with 1.
    const qreal a = s * (kAbstandZu + kAbstandAuf * spread);
    return {s / 2 + (zweiter ? a : -a), s / 2};
}

void TolvekZeichen::malen(QPainter &painter, qreal s, qreal spread, qreal play)
{
    // Saving and restoring leaves the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = kRingRadius * s;
    const qreal strich = kZeichenStrich * s;
    ring(painter, ringMitte(s, spread, false), r, strich, QColor::fromRgba(kAmber), kStartErster);
    // Drawn second, this ring covers the first where they cross.
    ring(painter, ringMitte(s, spread, true), r, strich, QColor::fromRgba(kCreme), kStartZweiter);
    if (play > 0) {
        QColor amber = QColor::fromRgba(kAmber);
        // The triangle's opacity follows play and is capped at 1, as setAlphaF takes no more.
        amber.setAlphaF(float(qMin<qreal>(play, 1)));
        QPainterPath dreieck;
        dreieck.moveTo(0.365 * s, 0.33 * s);
        dreieck.lineTo(0.665 * s, 0.5 * s);
        dreieck.lineTo(0.365 * s, 0.67 * s);
        dreieck.closeSubpath();
        painter.fillPath(dreieck, amber);
    }
    painter.restore();
}

void TolvekZeichen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    malen(painter, m_groesse, m_spread, m_play);
}

TolvekWortmarke::TolvekWortmarke(const QString &wort, const QString &schriftFamilie, qreal zeichenAbstand,
                                 QWidget *parent)
    : QLabel(wort, parent)
{
    setFont(schrift(font(), schriftFamilie, zeichenAbstand));
    setAlignment(Qt::AlignCenter);
    // The label keeps to its size hint, so layouts neither stretch nor squeeze the word.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette farben = palette();
    farben.setColor(QPalette::WindowText, QColor::fromRgba(TolvekZeichen::kCreme));
    setPalette(farben);
}

QFont TolvekWortmarke::schrift(const QFont &basis, const QString &schriftFamilie, qreal zeichenAbstand)
{
    QFont schrift = basis;
    // An empty family keeps the one of the base font.
    if (!schriftFamilie.isEmpty())
        schrift.setFamily(schriftFamilie);
    schrift.setPixelSize(kWortGroesse);
    schrift.setWeight(QFont::Bold);
    // The spacing is in pixels, not a percentage of the letter width.
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, zeichenAbstand);
    return schrift;
}

} // namespace tolvek
