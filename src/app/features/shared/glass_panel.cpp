/*
 * Draws a panel around one child widget, either as frosted glass with a gradient rim or as a flat
 * surface. The constructor, setSweep and setRadius all go through bauen, which asks for the look
 * again and then adjusts the margins, the sweep animation and the shadow to it. The shadow is a
 * separate sibling widget that the panel's move, resize, show and hide events keep in step.
 * Painting reads the stored look, the sweep's current value and two cached blurs: the artwork's in
 * the panel and the shadow's in the sibling.
 */
#include "features/shared/glass_panel.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/weichzeichner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kRandRadiusMax = 999;
constexpr qreal kHighlightHoehe = 1.4;
// Glow and drop shadow as blur radii; a radius r blurs like a Gaussian of sigma 0.57735 r + 0.5.
constexpr qreal kGlowBlur = 26;
constexpr qreal kGlowSpread = 1;
constexpr qreal kSchattenBlur = 22;
constexpr qreal kSchattenVersatz = 10;

qreal sigmaVon(qreal blur)
{
    return blur * 0.57735 + 0.5;
}

QColor mitAlpha(QColor farbe, qreal alpha)
{
    farbe.setAlphaF(float(alpha));
    return farbe;
}

AppAccent akzent()
{
    return AppAccent::byName(AppSettings::instance().accent);
}

bool zeigerModus()
{
    return !AppSettings::instance().tvMode;
}

} // namespace

/// Glow and drop shadow under the panel, in the panel's parent, because a widget cannot paint outside itself.
class GlassPanel::Schatten : public QWidget
{
public:
    // The margin the blur needs on each side: three sigmas of the wider glow, its spread and the
    // shadow's offset. With sigma 15.51 that is 46.53 + 1 + 10 = 57.53, so 58 pixels.
    static int rand() { return int(std::ceil(3 * sigmaVon(kGlowBlur) + kGlowSpread + kSchattenVersatz)); }

    explicit Schatten(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Takes over the panel's geometry, radius and visibility. A new radius drops the cached image
    // here, while a new size is noticed in paintEvent; a mere move keeps the image, so moving the
    // panel costs no blur. stackUnder works only between siblings, which is why the shadow is
    // created in the panel's parent.
    void folgen(const GlassPanel &panel)
    {
        const int r = rand();
        setGeometry(panel.geometry().adjusted(-r, -r, r, r));
        if (m_radius != panel.m_radius) {
            m_radius = panel.m_radius;
            m_bild = {};
        }
        setVisible(panel.isVisible());
        stackUnder(const_cast<GlassPanel *>(&panel));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_bild.size() != size())
            m_bild = malen(size());
        QPainter painter(this);
        // A parent without room around the panel (a tile that is all panel) cuts the shadow at its square edges,
        // and the corners beside the rounded panel would show as dark squares: the shadow keeps to the parent's
        // area rounded like the panel.
        QPainterPath bereich;
        bereich.addRoundedRect(QRectF(mapFromParent(QPoint(0, 0)), parentWidget()->size()), m_radius, m_radius);
        painter.setClipPath(bereich);
        painter.drawImage(0, 0, m_bild);
    }

private:
    // Renders both layers into one image of the widget's size. The inset by rand() gives back the
    // panel's own rectangle, so the blur has room to fade out before the image ends.
    QImage malen(QSize groesse) const
    {
        const QRectF box = QRectF(QPointF(0, 0), groesse).adjusted(rand(), rand(), -rand(), -rand());
        const auto schicht = [&](const QRectF &form, QColor farbe, qreal blur) {
            QImage bild(groesse, QImage::Format_ARGB32_Premultiplied);
            bild.fill(Qt::transparent);
            QPainter p(&bild);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(farbe);
            // A shape grown by the spread gets an equally larger radius, so its corners stay
            // parallel to the panel's: the glow is 2 pixels wider than the box and its radius 1
            // larger, the shadow keeps the panel's radius.
            const qreal r = m_radius + (form.width() - box.width()) / 2;
            p.drawRoundedRect(form, r, r);
            p.end();
            return weichzeichnen(bild, sigmaVon(blur));
        };
        const AppAccent a = akzent();
        QImage bild(groesse, QImage::Format_ARGB32_Premultiplied);
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        p.drawImage(0, 0,
                    schicht(box.adjusted(-kGlowSpread, -kGlowSpread, kGlowSpread, kGlowSpread),
                            mitAlpha(a.primary(), 0.30), kGlowBlur));
        p.drawImage(0, 0, schicht(box.translated(0, kSchattenVersatz), mitAlpha(Qt::black, 0.54), kSchattenBlur));
        return bild;
    }

    qreal m_radius = -1;
    QImage m_bild;
};

GlassPanel::GlassPanel(QWidget *kind, QMargins innen, qreal radius, bool sweep, QWidget *parent)
    : QWidget(parent), m_innen(innen), m_radius(radius), m_sweep(sweep)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (kind)
        layout->addWidget(kind);
    bauen();
}

GlassPanel::~GlassPanel()
{
    // The shadow belongs to the panel's parent, so it would outlive the panel if it were not
    // deleted here. If the parent has already destroyed it, the QPointer is null and the delete
    // does nothing.
    delete m_schatten;
}

void GlassPanel::setSweep(bool sweep)
{
    m_sweep = sweep;
    bauen();
}

void GlassPanel::setRadius(qreal radius)
{
    m_radius = radius;
    bauen();
}

void GlassPanel::setHintergrund(Hintergrund hintergrund)
{
    m_hintergrund = std::move(hintergrund);
    hintergrundGeaendert();
}

void GlassPanel::hintergrundGeaendert()
{
    // An empty image no longer matches the panel's size, so the next glass paint that wants the
    // artwork fetches and blurs it again.
    m_unscharf = {};
    update();
}

bool GlassPanel::sweepLaeuft() const
{
    return m_sweepAnimation && m_sweepAnimation->state() == QAbstractAnimation::Running;
}

qreal GlassPanel::sweepWert() const
{
    return m_sweepAnimation ? m_sweepAnimation->currentValue().toReal() : 0;
}

QRectF GlassPanel::koerper(const QRectF &box)
{
    return box.adjusted(kRand, kRand, -kRand, -kRand);
}

qreal GlassPanel::koerperRadius(qreal radius)
{
    // A radius of 20 leaves 17 for the body; a radius below the rim's 3 pixels gives 0 instead of
    // a negative value.
    return qBound<qreal>(0, radius - kRand, kRandRadiusMax);
}

void GlassPanel::bauen()
{
    // The look is read only here and kept, so margins, sweep, shadow and painting agree until the
    // next rebuild. It must be set before sweepSteuern and schattenNachfuehren, which both depend
    // on it.
    m_glas = ProfileManager::instance().effectiveGlass();
    // The flat panel's border lies over the padding; the glass rim adds to it.
    const int rand = m_glas ? kRand : 0;
    layout()->setContentsMargins(m_innen + QMargins(rand, rand, rand, rand));
    sweepSteuern();
    schattenNachfuehren();
    update();
}

void GlassPanel::sweepSteuern()
{
    // The sweep runs only on glass, since the flat look has no rim to light. The animation is
    // created on first need and then kept; its loop count of -1 repeats it without end, and each
    // new value repaints the panel.
    const bool soll = m_sweep && m_glas;
    if (soll && !sweepLaeuft()) {
        if (!m_sweepAnimation) {
            m_sweepAnimation = new QVariantAnimation(this);
            m_sweepAnimation->setStartValue(0.0);
            m_sweepAnimation->setEndValue(1.0);
            m_sweepAnimation->setDuration(kSweepMs);
            m_sweepAnimation->setLoopCount(-1);
            connect(m_sweepAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        // A stopped sweep goes on from where it stopped.
        if (m_sweepAnimation->state() == QAbstractAnimation::Paused)
            m_sweepAnimation->resume();
        else
            m_sweepAnimation->start();
    } else if (!soll && sweepLaeuft()) {
        // Pausing rather than stopping keeps the current value, so the rim's light stays in place
        // and a later resume goes on from there.
        m_sweepAnimation->pause();
    }
}

void GlassPanel::schattenNachfuehren()
{
    // Without a parent there is no widget to hold the sibling, so such a panel has no shadow.
    // Deleting it clears the QPointer, so the event handlers below skip it and a later rebuild can
    // create a new one.
    const bool soll = m_glas && zeigerModus() && parentWidget();
    if (!soll) {
        delete m_schatten;
        return;
    }
    if (!m_schatten)
        m_schatten = new Schatten(parentWidget());
    m_schatten->folgen(*this);
}

void GlassPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_schatten)
        m_schatten->folgen(*this);
}

void GlassPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_schatten)
        m_schatten->folgen(*this);
}

void GlassPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_schatten)
        m_schatten->folgen(*this);
}

void GlassPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_schatten)
        m_schatten->hide();
}

void GlassPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_glas)
        glasMalen(painter);
    else
        flachMalen(painter);
}

void GlassPanel::flachMalen(QPainter &painter)
{
    const AppAccent a = akzent();
    painter.setPen(QPen(mitAlpha(a.primary(), 0.22), 1));
    painter.setBrush(a.surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

const QImage &GlassPanel::unscharf()
{
    // The copy is stretched to exactly the panel's size, so this test holds until a resize or
    // hintergrundGeaendert. A null artwork is not remembered: the source is asked again at the
    // next call.
    if (m_unscharf.size() != size() && m_hintergrund) {
        const QImage hinten = m_hintergrund(size());
        m_unscharf = hinten.isNull() ? QImage() : weichzeichnen(hinten.scaled(size()), kBlurSigma);
    }
    return m_unscharf;
}

void GlassPanel::glasMalen(QPainter &painter)
{
    const AppAccent a = akzent();
    const QRectF box = rect();
    const qreal v = sweepWert();
    // Alignments (4v − 1, −1) to (4v + 1, 1) in the box's −1..1 coordinates.
    const auto punkt = [&](qreal x, qreal y) {
        // At v = 0 the gradient runs from the top left corner to the bottom right one; at v = 0.5
        // it starts at the top right corner. One full sweep shifts it by two box widths.
        return QPointF(box.center().x() + x * box.width() / 2, box.center().y() + y * box.height() / 2);
    };
    QLinearGradient rand(punkt(4 * v - 1, -1), punkt(4 * v + 1, 1));
    rand.setColorAt(0, mitAlpha(a.primary(), 0.25));
    rand.setColorAt(0.32, a.secondary());
    rand.setColorAt(0.45, mitAlpha(Qt::white, 0.85));
    rand.setColorAt(0.62, a.primary());
    rand.setColorAt(1.0, mitAlpha(a.primary(), 0.25));
    const QRectF innen = koerper(box);
    const qreal r = koerperRadius(m_radius);
    QPainterPath form;
    form.addRoundedRect(innen, r, r);
    // Only the rim shows the outer box: the body is cut out of it.
    QPainterPath ring;
    ring.addRoundedRect(box, m_radius, m_radius);
    // The glass fills are translucent, so a gradient left under the body would shine through them.
    painter.fillPath(ring.subtracted(form), rand);

    painter.save();
    painter.setClipPath(form);
    // The order of the tests matters: unscharf() comes last so that the costly blur is skipped in
    // TV mode and at higher performance levels. The call also fills m_unscharf for the next line,
    // where equal source and target rectangles keep the artwork in register with what lies behind
    // the panel.
    if (zeigerModus() && AppSettings::instance().leistungsStufe <= 0 && !unscharf().isNull())
        painter.drawImage(innen, m_unscharf, innen);
    QLinearGradient glas(innen.topLeft(), innen.bottomRight());
    glas.setColorAt(0, mitAlpha(a.primary(), 0.16));
    glas.setColorAt(0.45, mitAlpha(a.background(), 0.70));
    glas.setColorAt(1, mitAlpha(a.background(), 0.86));
    painter.fillRect(innen, glas);
    // The clip to the body is still active, so this thin line of light along the top edge ends at
    // the rounded corners.
    const QRectF strich(innen.left(), innen.top(), innen.width(), kHighlightHoehe);
    QLinearGradient licht(strich.topLeft(), strich.topRight());
    licht.setColorAt(0, mitAlpha(Qt::white, 0.05));
    licht.setColorAt(0.5, mitAlpha(Qt::white, 0.55));
    licht.setColorAt(1, mitAlpha(Qt::white, 0.05));
    painter.fillRect(strich, licht);
    painter.restore();
}

} // namespace tolvek
