#pragma once

#include <QLabel>
#include <QWidget>

class QPainter;

namespace tolvek {

/// The brand mark in an s × s box: an amber and a cream open ring facing each other, `spread` (0..1) moving them
/// apart, and a play triangle between them at opacity `play` (nothing at all at 0). The splash animates both.
class TolvekZeichen : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kAmber = 0xFFF2A33C;
    static constexpr QRgb kCreme = 0xFFF5E9D7;

    explicit TolvekZeichen(qreal groesse, qreal spread = 0, qreal play = 0, QWidget *parent = nullptr);

    qreal spread() const { return m_spread; }
    qreal play() const { return m_play; }
    /// Repaints only when the value differs.
    void setSpread(qreal spread);
    void setPlay(qreal play);

    /// Paints the mark into the square of side `s` at the painter's origin.
    static void malen(QPainter &painter, qreal s, qreal spread, qreal play);
    /// The centre of the first (amber) and of the second (cream) ring.
    static QPointF ringMitte(qreal s, qreal spread, bool zweiter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_groesse;
    qreal m_spread;
    qreal m_play;
};

/// The word mark: the word in cream, bold at 52 pixels in the given family and letter spacing, as small as it is.
class TolvekWortmarke : public QLabel
{
    Q_OBJECT
public:
    TolvekWortmarke(const QString &wort, const QString &schriftFamilie, qreal zeichenAbstand,
                    QWidget *parent = nullptr);

    /// The word mark's font: `basis` bold at 52 pixels, in the family (when given) and letter spacing.
    static QFont schrift(const QFont &basis, const QString &schriftFamilie, qreal zeichenAbstand);
};

} // namespace tolvek
