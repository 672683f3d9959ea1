#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace tolvek {

class Timeline;

/// The drawn intro at one moment of its course (`t` from 0 to 1 over its four seconds): each value already
/// eased over its own stretch of the course.
struct IntroWerte
{
    qreal zeichen = 0;    ///< the emblem or logo appearing: opacity and scale
    qreal ringe = 0;      ///< the emblem's rings moving apart
    qreal play = 0;       ///< the play mark inside the emblem
    qreal titel = 0;      ///< the word mark rising into place
    qreal untertitel = 0; ///< the tagline appearing and spreading out
    qreal schimmer = 0;   ///< the light band sweeping over the word mark

    static IntroWerte bei(qreal t);
};

/// What the brand brings to the splash screen.
struct IntroMarke
{
    QString name;
    QString tagline;
    /// The family of the word mark; empty for the application's font.
    QString schriftFamilie;
    qreal zeichenAbstand = 6;
    /// The brand's logo in place of the drawn emblem (an empty picture keeps its room free).
    std::optional<QPixmap> logo;
    /// The brand's picture behind everything.
    std::optional<QPixmap> hintergrund;
    QColor akzent;
};

/// The splash screen's picture behind the intro video: a dark radial ground (or the brand's picture under a dark
/// shade) and, in the middle, the emblem or logo, the word mark and the tagline, drawn where the intro's course
/// stands (all hidden before it starts).
class IntroBild : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kZeichenGroesse = 120;
    static constexpr qreal kLogoGroesse = 150;
    static constexpr qreal kAbstandZumTitel = 28;
    static constexpr int kTaglineGroesse = 15;

    IntroBild(IntroMarke marke, const Timeline &verlauf, QWidget *parent = nullptr);

    /// The values of this moment of the course.
    IntroWerte werte() const;

    /// Where the word mark lies at its place (with the values at their end).
    QRectF wortmarkeRechteck() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Aufbau
    {
        QRectF zeichen;
        QRectF wort;
        qreal wortGrundlinie;
        qreal taglineGrundlinie;
    };
    Aufbau aufbau() const;
    void hintergrundMalen(QPainter &painter) const;
    void zeichenMalen(QPainter &painter, const QRectF &box, const IntroWerte &w) const;
    void wortMalen(QPainter &painter, const Aufbau &a, const IntroWerte &w) const;
    void taglineMalen(QPainter &painter, const Aufbau &a, const IntroWerte &w) const;

    IntroMarke m_marke;
    const Timeline &m_verlauf;
    QFont m_wortSchrift;
    QFont m_taglineSchrift;
};

} // namespace tolvek
