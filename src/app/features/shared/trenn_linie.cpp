/*
 * Builds divider widgets as plain surfaces filled from their palette; trennLinie takes the surface
 * from trennFlaeche and fixes its thickness, leaving the length to the layout.
 */
#include "features/shared/trenn_linie.h"

#include "core/config/app_theme.h"

#include <QWidget>

namespace tolvek {

QWidget *trennFlaeche(QWidget *parent)
{
    auto *linie = new QWidget(parent);
    // Without this the Window colour set below would not be painted on a child widget.
    linie->setAutoFillBackground(true);
    QPalette farben = linie->palette();
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.12f);
    farben.setColor(QPalette::Window, farbe);
    linie->setPalette(farben);
    return linie;
}

QWidget *trennLinie(Qt::Orientation richtung, QWidget *parent)
{
    QWidget *linie = trennFlaeche(parent);
    if (richtung == Qt::Vertical)
        linie->setFixedWidth(1);
    else
        linie->setFixedHeight(1);
    return linie;
}

} // namespace tolvek
