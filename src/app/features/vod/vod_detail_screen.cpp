#include "features/vod/vod_detail_screen.h"

#include "core/config/app_theme.h"
#include "features/shared/text_label.h"
#include "root/navigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvek {

VodDetailScreen::VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay,
                                 QHash<QString, QString> kategorieNamen, QWidget *parent)
    : QWidget(parent), m_film(std::move(film)), m_client(std::move(client)), m_autoPlay(autoPlay),
      m_kategorieNamen(std::move(kategorieNamen))
{
    setObjectName(QStringLiteral("vod-detail"));
    setFocusPolicy(Qt::StrongFocus);
    auto *titel = new TextLabel(m_film.title());
    titel->setAlignment(Qt::AlignCenter);
    titel->setFont(textFont(TextStyle::title, titel->font()));
    auto *spalte = new QVBoxLayout(this);
    spalte->addWidget(titel);
}

void VodDetailScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tolvek
