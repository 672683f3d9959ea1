#include "features/series/series_detail_screen.h"

#include "core/config/app_theme.h"
#include "features/shared/text_label.h"
#include "root/navigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvek {

SeriesDetailScreen::SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                                       QWidget *parent)
    : QWidget(parent), m_series(std::move(series)), m_client(std::move(client)), m_autoResume(autoResume),
      m_vonVorne(vonVorne)
{
    setObjectName(QStringLiteral("series-detail"));
    setFocusPolicy(Qt::StrongFocus);
    auto *titel = new TextLabel(m_series.title());
    titel->setAlignment(Qt::AlignCenter);
    titel->setFont(textFont(TextStyle::title, titel->font()));
    auto *spalte = new QVBoxLayout(this);
    spalte->addWidget(titel);
}

void SeriesDetailScreen::keyPressEvent(QKeyEvent *event)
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
