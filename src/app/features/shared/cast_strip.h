#pragma once

#include "core/models/person.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

namespace tolvek {

/// The cast row of a detail page: follows the page's cast request and shows one card per person, each leading to
/// that person's films. Without a film-metadata key it shows only the hint that one is missing.
class CastStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZeilenHoehe = 190;
    static constexpr int kAbstand = 12;

    enum class Stand { ohneSchluessel, laedt, fehlgeschlagen, leer, gezeigt };

    explicit CastStrip(QCoro::Task<QList<Person>> anfrage, QWidget *parent = nullptr);

    Stand stand() const { return m_stand; }

signals:
    void standChanged(tolvek::CastStrip::Stand stand);

private:
    QCoro::Task<> folgen(QCoro::Task<QList<Person>> anfrage);
    void setStand(Stand stand);
    void hinweis(const QString &text, QColor farbe);
    void zeigen(const QList<Person> &personen);

    Stand m_stand;
    QWidget *m_inhalt = nullptr;
};

/// One card of the cast row: portrait, name and role; activating it opens the person's films.
class CastKarte : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kBreite = 90;
    static constexpr int kPortraitHoehe = 110;
    static constexpr int kDecodeBreite = 180;
    static constexpr qreal kEcken = 10;

    explicit CastKarte(Person person, QWidget *parent = nullptr);

    const Person &person() const { return m_person; }
    /// The name as shown: at most two lines, the second cut with an ellipsis.
    QString nameZeilen() const { return m_name; }
    /// The role as shown on one line, or empty.
    QString rolleZeile() const { return m_rolle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont namensSchrift() const;
    QFont rollenSchrift() const;

    Person m_person;
    QString m_name;
    QString m_rolle;
};

} // namespace tolvek
