#pragma once

#include "core/models/person.h"

#include <QWidget>

namespace tolvek {

/// The page of one person's films. Plain default until the films subsystem builds it: an empty page that
/// knows its person, so the cast strip can already lead there, and closes on Back.
class PersonMoviesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PersonMoviesScreen(Person person, QWidget *parent = nullptr);

    const Person &person() const { return m_person; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Person m_person;
};

} // namespace tolvek
