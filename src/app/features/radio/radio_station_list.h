#pragma once

#include <QListView>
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
class RadioStationList : public QListView
{
    Q_OBJECT
public:
    using Art = RadioStationDelegate::Art;

    explicit RadioStationList(Art art, QWidget *parent = nullptr);
    ~RadioStationList() override;

    RadioStationModel *stations() const { return m_model; }
    /// Arrow-right at the row's end: the current row's star, when the row has one. False when nothing took the focus.
    bool rechterRand();

signals:
    void gewaehlt(int row);
    void sternGedrueckt(int row);
    void entfernenGedrueckt(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Knopf;
    friend class Knopf;

    void knoepfeSetzen();
    void knopfFokus(int knopf, bool fokus);
    void druecke(int knopf);

    Art m_art;
    RadioStationModel *m_model;
    PlakatAbruf *m_icons;
    RadioStationDelegate *m_delegate;
    Knopf *m_stern = nullptr;
    Knopf *m_entfernen = nullptr;
};

} // namespace tolvek
