#pragma once

#include <QListView>

#include <functional>

namespace tolvek {

class L;

/// A list whose current row carries buttons drawn by the delegate (a favourite star, a delete button) that are
/// focus stops of their own: arrow-right on the row reaches its first button, the arrows sideways move between the
/// buttons, back to the row and beyond the last one, up and down move between rows as from the row. OK, a tap on a
/// button, or a tap on a row's button area presses the button; OK or a tap elsewhere on a row picks the row. Rows of
/// one height, scrolled by the pixel, without selection, frame or background of their own.
class ZeilenKnopfListe : public QListView
{
    Q_OBJECT
public:
    struct Knopf
    {
        /// The focus stop's object name.
        QString name;
        /// Where the button sits in a row's rectangle.
        std::function<QRect(const QRect &zeile, Qt::LayoutDirection richtung)> rect;
        /// The button's tool tip.
        std::function<QString(const L &texte)> tipp;
    };

    /// `gespiegelt`: the sideways arrows swap under a right-to-left layout, as the buttons do.
    ZeilenKnopfListe(QList<Knopf> knoepfe, bool gespiegelt, QWidget *parent = nullptr);
    ~ZeilenKnopfListe() override;

    /// The focus stop of button `nummer` (from 1) of the current row.
    QWidget *knopf(int nummer) const;
    /// What arrow-right beyond the last button does (by default nothing).
    void setRechterRand(std::function<void()> weiter) { m_weiter = std::move(weiter); }
    /// Arrow-right at the row's end: the current row's first button. False when nothing took the focus.
    virtual bool rechterRand();

signals:
    /// OK or a tap on a row.
    void gewaehlt(int row);

protected:
    /// Fills the view with `model`: the first row becomes current whenever the rows are new, and the view's
    /// activation picks a row.
    void modellSetzen(QAbstractItemModel *model);
    /// Moves the focus to the current row's first button; false when there is no button or no current row.
    bool zumKnopf();
    /// Button `nummer` (from 1) of `row` was pressed.
    virtual void knopfGedrueckt(int nummer, int row);
    /// Button `nummer` (from 1; 0: none) of `row` (-1: none) holds the focus: the delegate draws its ring.
    virtual void knopfFokusZeigen(int row, int nummer);
    /// What lies beyond the last button, for arrow-right there.
    void weiter() const;

    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    /// Repaints the changed rows that are in view. No row moves: rows are of one height whatever they show.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Stopp;
    friend class Stopp;

    void knoepfeSetzen();
    void druecke(int nummer);
    void fokus(int nummer, bool an);
    /// The arrow that moves towards the row's end, and the one back.
    int vorTaste() const;
    int zurueckTaste() const;

    const QList<Knopf> m_arten;
    const bool m_gespiegelt;
    QList<Stopp *> m_knoepfe;
    std::function<void()> m_weiter;
};

} // namespace tolvek
