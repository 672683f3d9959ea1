/*
 * Fades a bar in and out through an opacity effect and takes mouse, focus and enabled state from
 * it while it is hidden, since a transparent widget would still react.
 */
#include "features/shared/leisten_blende.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace tolvek {

LeistenBlende::LeistenBlende(QWidget *leiste, QWidget *steuerung)
    : QObject(leiste), m_leiste(leiste), m_steuerung(steuerung ? steuerung : leiste),
      m_opacity(new QGraphicsOpacityEffect(leiste)), m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    m_opacity->setOpacity(1);
    leiste->setGraphicsEffect(m_opacity);
    m_fade->setDuration(kFadeMs);
}

void LeistenBlende::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_leiste->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (!shown && m_steuerung->hasFocus())
        m_steuerung->clearFocus();
    m_steuerung->setEnabled(shown);
    m_fade->stop();
    // Starts from the opacity reached so far: a bar hidden again at 0.4 fades from 0.4 to 0
    // without a jump.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

qreal LeistenBlende::deckkraft() const
{
    return m_opacity->opacity();
}

} // namespace tolvek
