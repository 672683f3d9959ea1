#pragma once

#include "features/shared/zeilen_knopf_liste.h"

#include <QStyledItemDelegate>

namespace tolvek {

class PlakatAbruf;
class RadioStationModel;

/// Paints one station: icon, name, second line and the row's end (star and delete in the own list, the in-list
/// mark in the directory's results). Names, tags and texts from the directory are drawn as plain text.
class RadioStationDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Art { eigene, verzeichnis };

    RadioStationDelegate(Art art, PlakatAbruf &icons, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// Where the star and the delete button of the own list sit in `zeile`.
    static QRect sternRect(const QRect &zeile, Qt::LayoutDirection richtung);
    static QRect entfernenRect(const QRect &zeile, Qt::LayoutDirection richtung);

    /// 0: none, 1: the star, 2: the delete button of `row` holds the focus.
    void setKnopfFokus(int row, int knopf);

private:
    Art m_art;
    PlakatAbruf &m_icons;
    int m_fokusZeile = -1;
    int m_fokusKnopf = 0;
};

/// A list of radio stations as model and view. OK or a click on a row chooses it; in the own list the current
/// row's star ("radio-stern") and delete button ("radio-entfernen") are focus stops of their own, reached by
/// arrow-right.
class RadioStationList : public ZeilenKnopfListe
{
    Q_OBJECT
public:
    using Art = RadioStationDelegate::Art;

    explicit RadioStationList(Art art, QWidget *parent = nullptr);
    ~RadioStationList() override;

    RadioStationModel *stations() const { return m_model; }

signals:
    void sternGedrueckt(int row);
    void entfernenGedrueckt(int row);

protected:
    void knopfGedrueckt(int nummer, int row) override;
    void knopfFokusZeigen(int row, int nummer) override;

private:
    RadioStationModel *m_model;
    PlakatAbruf *m_icons;
    RadioStationDelegate *m_delegate = nullptr;
};

} // namespace tolvek
