#pragma once

#include <QColor>
#include <QWidget>

namespace tolvek {

/// A card of the settings pages: a rounded face in one colour behind its children.
class FarbKarte : public QWidget
{
    Q_OBJECT
public:
    FarbKarte(const QColor &farbe, const QString &name, QWidget *parent, qreal radius = 12);

    void setFarbe(const QColor &farbe);
    QColor farbe() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_farbe;
    qreal m_radius;
};

} // namespace tolvek
