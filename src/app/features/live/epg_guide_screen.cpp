#include "features/live/epg_guide_screen.h"

#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

EpgGuideScreen::EpgGuideScreen(QList<LiveChannel> channels, std::optional<qint64> streamId, QWidget *parent)
    : QWidget(parent), m_channels(std::move(channels)), m_streamId(streamId)
{
    setObjectName(QStringLiteral("epg-guide"));
    setFocusPolicy(Qt::StrongFocus);
}

void EpgGuideScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

} // namespace tolvek
