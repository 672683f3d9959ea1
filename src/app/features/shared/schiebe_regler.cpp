/*
 * Turns a slider's movements into one signal, `bewegt`, which tells a passing value from one meant
 * to stay, and steers it with the arrow keys.
 */
#include "features/shared/schiebe_regler.h"

#include "core/config/app_theme.h"

#include <QKeyEvent>

namespace tolvek {

SchiebeRegler::SchiebeRegler(int minimum, int maximum, const QString &name, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(name);
    // Set before the connections, so a value pushed up to `minimum` here is not reported as a
    // move.
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setProperty(kFocusRingProperty, true);
    connect(this, &QSlider::valueChanged, this, [this](int wert) { emit bewegt(wert, !isSliderDown()); });
    // Letting go changes no value, so the last one of a drag is sent again, now as set.
    connect(this, &QSlider::sliderReleased, this, [this] { emit bewegt(value(), true); });
}

void SchiebeRegler::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Mirrored under a right-to-left layout, as the handle is drawn.
        const bool vor = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        // `setValue` keeps to the range: a step past either end changes nothing and emits nothing.
        setValue(value() + (vor ? 1 : -1));
        event->accept();
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->ignore();
        return;
    default:
        QSlider::keyPressEvent(event);
    }
}

} // namespace tolvek
