#include "features/vod/person_movies_screen.h"

namespace tolvek {

PersonMoviesScreen::PersonMoviesScreen(Person person, QWidget *parent) : QWidget(parent), m_person(std::move(person))
{
    setObjectName(QStringLiteral("person-movies"));
}

} // namespace tolvek
