#include "features/vod/person_movies_screen.h"

#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

PersonMoviesScreen::PersonMoviesScreen(Person person, QWidget *parent) : QWidget(parent), m_person(std::move(person))
{
    setObjectName(QStringLiteral("person-movies"));
    setFocusPolicy(Qt::StrongFocus);
}

void PersonMoviesScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
    event->accept();
}

} // namespace tolvek
