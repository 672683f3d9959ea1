#include "features/live/sport_guide_screen.h"

#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

SportGuideScreen::SportGuideScreen(QList<LiveChannel> channels, QWidget *parent)
    : QWidget(parent), m_channels(std::move(channels))
{
    setObjectName(QStringLiteral("sport-guide"));
    setFocusPolicy(Qt::StrongFocus);
}

void SportGuideScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

} // namespace tolvek
