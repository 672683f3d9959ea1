#include "features/shared/lade_ring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tolvek {

namespace {
constexpr int kUmlaufMs = 1000;
} // namespace

LadeRing::LadeRing(QWidget *parent, qreal strich)
    : QWidget(parent), m_drehung(new QVariantAnimation(this)), m_strich(strich)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drehung->setStartValue(0);
    m_drehung->setEndValue(kSchritte);
    m_drehung->setDuration(kUmlaufMs);
    m_drehung->setLoopCount(-1);
    // Once a window holds a video view, every repaint in it composes the whole window with the picture again: the
    // ring turns in steps and repaints only when the step changes, not with every tick of the animation.
    connect(m_drehung, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        const int schritt = wert.toInt() % kSchritte;
        if (schritt != m_schritt) {
            m_schritt = schritt;
            update();
        }
    });
}

void LadeRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, m_strich, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(m_strich, m_strich, -m_strich, -m_strich);
    // A quarter-circle gap that runs round.
    painter.drawArc(ring, -m_schritt * (360 / kSchritte) * 16, 270 * 16);
}

void LadeRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_drehung->start();
}

void LadeRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_drehung->stop();
}

} // namespace tolvek
