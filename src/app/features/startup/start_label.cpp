/*
 * Builds the text line that the start screens share, as a label owned by its parent.
 */
#include "features/startup/start_label.h"

#include "core/config/app_theme.h"
#include "features/shared/text_label.h"

#include <QLabel>

namespace tolvek {

QLabel *startLabel(const QString &name, int pixel, qreal deckkraft, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Font and palette are copied, changed in one point and set again, so that size and colour
    // change while the label's other font and palette settings stay.
    QFont schrift = label->font();
    schrift.setPixelSize(pixel);
    label->setFont(schrift);
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, farbe);
    label->setPalette(palette);
    return label;
}

} // namespace tolvek
