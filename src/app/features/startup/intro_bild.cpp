/*
 * Turns the timeline's single progress number into six eased values and paints the splash picture
 * from them. Each paint works out the layout anew from the widget's size, then draws the ground,
 * the emblem or logo, the word and the tagline on top of each other. The layout holds final places
 * only; rising, scaling and spreading are added by the painting methods. The timeline is held by
 * reference and must outlive the widget.
 */
#include "features/startup/intro_bild.h"

#include "features/shared/timeline.h"
#include "features/shared/tolvek_zeichen.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace tolvek {

namespace {

// The curve starts at (0, 0) by itself and is closed at (1, 1), so the two control points describe
// it fully.
QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve kurve(QEasingCurve::BezierSpline);
    kurve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return kurve;
}

const QEasingCurve &easeOut()
{
    static const QEasingCurve kurve = bezier(0, 0, 0.58, 1);
    return kurve;
}

const QEasingCurve &easeInOut()
{
    static const QEasingCurve kurve = bezier(0.42, 0, 0.58, 1);
    return kurve;
}

// Eases one stretch of the course: with begin 0.15 and end 0.55, t = 0.35 is halfway, and an
// in-out curve gives 0.5 there.
qreal gekurvt(const QEasingCurve &kurve, qreal t, qreal begin, qreal end)
{
    return kurve.valueForProgress(intervalProgress(t, begin, end));
}

// How many pixels below its place the word starts; with the title's value at 0.5 it is still 12
// too low.
constexpr qreal kAufstieg = 24;
constexpr QRgb kTiefe = 0xFF05070A;

// The tagline's letter spacing grows from 2 to 8 while it appears.
qreal taglineAbstand(qreal wert)
{
    return 2 + 6 * wert;
}

// A text drawn from `links` with letter spacing: the spacing after the last letter is no part of its width.
qreal textBreite(const QFont &schrift, const QString &text)
{
    // The advance counts the spacing after each letter, so one is taken off to centre the visible
    // letters. An empty text has none to take off and would otherwise get a negative width.
    const qreal abstand = text.isEmpty() ? 0 : schrift.letterSpacing();
    return QFontMetricsF(schrift).horizontalAdvance(text) - abstand;
}

} // namespace

// The stretches overlap: at t = 0.5 the emblem is complete, rings and play mark are nearly done,
// the title has begun, and tagline and shimmer are still at 0.
IntroWerte IntroWerte::bei(qreal t)
{
    static const QEasingCurve outCubic(QEasingCurve::OutCubic);
    static const QEasingCurve inOutCubic(QEasingCurve::InOutCubic);
    IntroWerte w;
    w.zeichen = gekurvt(easeOut(), t, 0.0, 0.25);
    w.ringe = gekurvt(inOutCubic, t, 0.15, 0.55);
    w.play = gekurvt(easeOut(), t, 0.3, 0.55);
    w.titel = gekurvt(outCubic, t, 0.45, 0.75);
    w.untertitel = gekurvt(outCubic, t, 0.55, 0.9);
    w.schimmer = gekurvt(easeInOut(), t, 0.7, 1.0);
    return w;
}

// The word's font is built from m_marke, not from the moved-from parameter, so m_marke has to stay
// declared before m_wortSchrift.
IntroBild::IntroBild(IntroMarke marke, const Timeline &verlauf, QWidget *parent)
    : QWidget(parent), m_marke(std::move(marke)), m_verlauf(verlauf),
      m_wortSchrift(TolvekWortmarke::schrift(font(), m_marke.schriftFamilie, m_marke.zeichenAbstand)),
      m_taglineSchrift(font())
{
    m_taglineSchrift.setPixelSize(kTaglineGroesse);
    // Qt no longer clears the area before a paint, so hintergrundMalen() has to fill the whole
    // widget in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

IntroWerte IntroBild::werte() const
{
    return IntroWerte::bei(m_verlauf.progress());
}

IntroBild::Aufbau IntroBild::aufbau() const
{
    // Whether a logo is set decides here, not whether it has a picture; an empty one still takes
    // up 150 pixels.
    const qreal zeichenSeite = m_marke.logo ? kLogoGroesse : kZeichenGroesse;
    const QFontMetricsF wortMasse(m_wortSchrift);
    const QFontMetricsF taglineMasse(m_taglineSchrift);
    // Everything is centred as one block: an emblem of 120, the gap of 28, and lines of 60 and 20
    // make 228, so in a height of 1080 the block starts at 426.
    const qreal hoehe = zeichenSeite + kAbstandZumTitel + wortMasse.height() + taglineMasse.height();
    const qreal oben = (height() - hoehe) / 2;
    Aufbau a;
    a.zeichen = QRectF((width() - zeichenSeite) / 2, oben, zeichenSeite, zeichenSeite);
    const qreal wortOben = a.zeichen.bottom() + kAbstandZumTitel;
    const qreal wortBreite = textBreite(m_wortSchrift, m_marke.name);
    a.wort = QRectF((width() - wortBreite) / 2, wortOben, wortBreite, wortMasse.height());
    // Text is drawn from its baseline, not its top, hence the ascent.
    a.wortGrundlinie = wortOben + wortMasse.ascent();
    a.taglineGrundlinie = a.wort.bottom() + taglineMasse.ascent();
    return a;
}

QRectF IntroBild::wortmarkeRechteck() const
{
    return aufbau().wort;
}

void IntroBild::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    hintergrundMalen(painter);
    const Aufbau a = aufbau();
    const IntroWerte w = werte();
    zeichenMalen(painter, a.zeichen, w);
    wortMalen(painter, a, w);
    taglineMalen(painter, a, w);
}

void IntroBild::hintergrundMalen(QPainter &painter) const
{
    const QRectF flaeche = rect();
    // An empty picture counts as none and falls through to the radial ground.
    if (m_marke.hintergrund && !m_marke.hintergrund->isNull()) {
        const QPixmap &bild = *m_marke.hintergrund;
        // Covering: the picture scaled to fill the screen, cut at its overlong sides.
        const QSizeF gedeckt = QSizeF(bild.size()).scaled(flaeche.size(), Qt::KeepAspectRatioByExpanding);
        // A square picture on 1920 x 1080 becomes 1920 x 1920 and starts at y = -420, losing the
        // same amount at top and bottom.
        painter.drawPixmap(
            QRectF(QPointF((flaeche.width() - gedeckt.width()) / 2, (flaeche.height() - gedeckt.height()) / 2),
                   gedeckt),
            bild, QRectF(bild.rect()));
        // The shade deepens from about 55 % black at the top to 85 % at the bottom.
        QLinearGradient schatten(flaeche.topLeft(), flaeche.bottomLeft());
        schatten.setColorAt(0, QColor(0, 0, 0, 140));
        schatten.setColorAt(1, QColor(0, 0, 0, 217));
        painter.fillRect(flaeche, schatten);
        return;
    }
    // On 1920 x 1080 the radius is 1344 while the corners lie about 1101 from the centre, so they
    // stop short of the darkest colour.
    QRadialGradient grund(flaeche.center(), std::max(flaeche.width(), flaeche.height()) * 0.7);
    grund.setColorAt(0, m_marke.akzent.darker(420));
    grund.setColorAt(0.55, QColor::fromRgba(kTiefe).lighter(160));
    grund.setColorAt(1, QColor::fromRgba(kTiefe));
    painter.fillRect(flaeche, grund);
}

void IntroBild::zeichenMalen(QPainter &painter, const QRectF &box, const IntroWerte &w) const
{
    const qreal wert = w.zeichen;
    if (wert <= 0)
        return;
    painter.save();
    // The scale uses the value as it is, but opacity is capped at 1.
    painter.setOpacity(std::min<qreal>(wert, 1));
    const qreal massstab = m_marke.logo ? 0.6 + 0.4 * wert : 0.85 + 0.15 * wert;
    // Scales about the middle of the box; after the last step the box's top left corner is the
    // origin, which is why the drawing below starts at (0, 0).
    painter.translate(box.center());
    painter.scale(massstab, massstab);
    painter.translate(-box.width() / 2, -box.height() / 2);
    if (m_marke.logo) {
        if (!m_marke.logo->isNull())
            painter.drawPixmap(QRectF(QPointF(0, 0), box.size()), *m_marke.logo, QRectF(m_marke.logo->rect()));
    } else {
        TolvekZeichen::malen(painter, box.width(), w.ringe, w.play);
    }
    painter.restore();
}

void IntroBild::wortMalen(QPainter &painter, const Aufbau &a, const IntroWerte &w) const
{
    if (w.titel <= 0 || m_marke.name.isEmpty())
        return;
    QPainterPath pfad;
    // The word is drawn as a path so that the gradient can fill its letters.
    pfad.addText(QPointF(a.wort.left(), a.wortGrundlinie + (1 - w.titel) * kAufstieg), m_wortSchrift, m_marke.name);
    // The band runs across the word in its own measure: -1 at its left edge, 1 at its right.
    const auto x = [&a](qreal ausrichtung) { return a.wort.left() + (ausrichtung + 1) / 2 * a.wort.width(); };
    const qreal s = w.schimmer;
    // At s = 0 the accent in the band's middle lies on the word's left edge; at s = 1 the band
    // begins at 1.5, past the right edge, and the word is left in its plain light colour. Beyond
    // its ends the gradient carries on with that colour.
    QLinearGradient band(x(3 * s - 1.5), 0, x(3 * s - 0.5), 0);
    const QColor hell = QColor::fromRgba(TolvekZeichen::kCreme);
    band.setColorAt(0, hell);
    band.setColorAt(0.5, m_marke.akzent);
    band.setColorAt(1, hell);
    painter.save();
    painter.setOpacity(std::min<qreal>(w.titel, 1));
    painter.fillPath(pfad, band);
    painter.restore();
}

void IntroBild::taglineMalen(QPainter &painter, const Aufbau &a, const IntroWerte &w) const
{
    if (w.untertitel <= 0 || m_marke.tagline.isEmpty())
        return;
    // The spacing changes with the value, so a copy of the font is measured on each paint and the
    // line stays centred while it spreads.
    QFont schrift = m_taglineSchrift;
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, taglineAbstand(w.untertitel));
    const qreal breite = textBreite(schrift, m_marke.tagline);
    painter.save();
    painter.setOpacity(std::min<qreal>(w.untertitel, 1));
    painter.setFont(schrift);
    QColor farbe = QColor::fromRgba(TolvekZeichen::kCreme);
    // This alpha multiplies with the painter's opacity, so the tagline ends at 72 %.
    farbe.setAlphaF(0.72f);
    painter.setPen(farbe);
    painter.drawText(QPointF((width() - breite) / 2, a.taglineGrundlinie), m_marke.tagline);
    painter.restore();
}

} // namespace tolvek
