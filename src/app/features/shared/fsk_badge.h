#pragma once

#include <QWidget>

#include <optional>

class QPainter;

namespace tolvek {

/// The German age rating (FSK) as a coloured square standing on one corner, the age upright in its middle.
class FskBadge : public QWidget
{
    Q_OBJECT
public:
    /// Without an age the badge is an empty box of size zero.
    explicit FskBadge(std::optional<int> alter, qreal groesse, QWidget *parent = nullptr);

    /// Paints the badge of a square of side `groesse` turned about `mitte`; delegates of long lists call it too.
    static void malen(QPainter &painter, QPointF mitte, int alter, qreal groesse);
    /// The side of the box the turned square needs (its rounded corners cut a little off the diagonal).
    static qreal ausdehnung(qreal groesse);
    /// The fill of an age: 0, 6, 12 and 16 have their own colours, every other age is red.
    static QColor fuellung(int alter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_alter;
    qreal m_groesse;
};

} // namespace tolvek
