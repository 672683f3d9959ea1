#pragma once

#include <QListView>

namespace tolvek {

/// The list view of the settings pages' long lists (a provider's categories run into the thousands): rows of one
/// fixed height drawn by a delegate, scrolled by the pixel. The arrows step through the rows (`rowInDirection`)
/// and pass on at the ends; OK on a row (the remote's OK rule activates it) emits `gedrueckt`. The focused row is the
/// view's current row.
class ZeilenListe : public QListView
{
    Q_OBJECT
public:
    explicit ZeilenListe(int zeilenHoehe, QWidget *parent = nullptr);

    int zeilenHoehe() const { return m_zeilenHoehe; }

Q_SIGNALS:
    void gedrueckt(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_zeilenHoehe;
};

/// The box of a tick in a row: an outlined square, filled in `akzent` with a white tick while `an`.
void paintHaken(QPainter &painter, const QRectF &box, bool an, const QColor &akzent, const QColor &rand);

} // namespace tolvek
