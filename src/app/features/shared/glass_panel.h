#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tolvek {

/// An accent-coloured panel for content floating over artwork. With the glass look on (the active profile's, see
/// `ProfileManager::effectiveGlass`) it is frosted glass inside a 3-pixel rim whose gradient a light sweep can move
/// along; otherwise a flat, slightly lighter surface with a thin accent border. Shadows (painted by a sibling
/// just under the panel) only in pointer mode; the frosted artwork only in pointer mode at performance level 0.
class GlassPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRand = 3;
    static constexpr int kSweepMs = 6000;
    static constexpr qreal kBlurSigma = 18;

    /// The artwork behind the panel, cut to the given size (the panel's). Widgets cannot filter what lies behind
    /// them, so the page that knows its artwork hands it over; the panel blurs it once per size.
    using Hintergrund = std::function<QImage(QSize groesse)>;

    GlassPanel(QWidget *kind, QMargins innen, qreal radius, bool sweep = false, QWidget *parent = nullptr);
    ~GlassPanel() override;

    /// Changing the inputs rebuilds the panel: the look is asked again and the sweep started or stopped.
    void setSweep(bool sweep);
    void setRadius(qreal radius);
    void setHintergrund(Hintergrund hintergrund);
    /// The artwork behind changed: the blurred copy is made again.
    void hintergrundGeaendert();

    bool glas() const { return m_glas; }
    bool sweepLaeuft() const;
    /// The sweep's position 0..1; 0 before it ever ran, where it stopped after it stopped.
    qreal sweepWert() const;

    /// The body inside the rim and its corner radius (the panel's less the rim, limited to 0..999).
    static QRectF koerper(const QRectF &box);
    static qreal koerperRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Schatten;

    void bauen();
    void sweepSteuern();
    void schattenNachfuehren();
    void flachMalen(QPainter &painter);
    void glasMalen(QPainter &painter);
    const QImage &unscharf();

    QMargins m_innen;
    qreal m_radius;
    bool m_sweep;
    bool m_glas = false;
    QVariantAnimation *m_sweepAnimation = nullptr;
    Hintergrund m_hintergrund;
    QImage m_unscharf;
    QPointer<Schatten> m_schatten;
};

} // namespace tolvek
