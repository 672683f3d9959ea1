#pragma once

#include "core/models/person.h"
#include "core/models/vod_item.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace tolvek {

class FilmRaster;

/// The films of one person that the provider offers: the person's film credits from the film-metadata service,
/// found in the provider's film list by title (or original title) and year, as a grid of posters. A tile opens the
/// film's page; Back returns to the same tile.
class PersonMoviesScreen : public QWidget
{
    Q_OBJECT
public:
    /// The matches in credit order and how many credits the service gave; or why they could not be had.
    struct Ergebnis
    {
        QList<VodItem> filme;
        int credits = 0;
        std::optional<QString> fehler;
    };

    explicit PersonMoviesScreen(Person person, QWidget *parent = nullptr);
    ~PersonMoviesScreen() override;

    const Person &person() const { return m_person; }
    /// The result once the load has ended.
    const std::optional<Ergebnis> &ergebnis() const { return m_ergebnis; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> laden();
    void zeigen();
    void oeffnen(int row);

    Person m_person;
    std::optional<Ergebnis> m_ergebnis;
    QStackedWidget *m_stapel;
    QWidget *m_laedt;
    QLabel *m_fehler;
    QWidget *m_inhalt;
    QLabel *m_kopfText;
    QStackedWidget *m_unten;
    QLabel *m_keine;
    FilmRaster *m_raster;
    QPointer<QWidget> m_letzterFokus;
};

} // namespace tolvek
