#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace tolvek {

/// What the poster grid asks of the delegate that paints its tiles and rows.
class PlakatRasterDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// Tiles in rows, or one row per item.
    virtual bool grid() const = 0;
    /// A grid tile's size, poster and texts.
    virtual void setKachel(QSize kachel) = 0;
    /// The room under a grid poster for the texts.
    virtual int textHoehe(const QFont &basis) const = 0;
};

/// The items of a list screen as a poster grid or a list in one view, painted by its delegate. Grid tiles are as
/// wide as the shared poster extent allows and fill the row, 12 pixels apart. Keys as the remote sends them: OK
/// picks the current item, the context-menu key asks for its menu, arrow-right at a row's end goes on to the next
/// row's first tile and stays on the last tile; arrow-left in the first column and arrow-up in the first row are
/// left to the screen's focus moves.
class PlakatRaster : public QListView
{
    Q_OBJECT
public:
    static constexpr int kAbstand = 12;

    /// Shows `model` through `delegate`; both become the view's children.
    PlakatRaster(QAbstractItemModel *model, PlakatRasterDelegate *delegate, QWidget *parent = nullptr);

    /// The delegate switched between grid and list: the view's mode and tiles follow.
    void ansichtGewechselt();
    /// Tiles per row; 1 in the list.
    int spalten() const;

signals:
    /// OK or a tap on an item.
    void gewaehlt(int row);
    /// The context-menu key or a secondary click on an item.
    void menue(int row);
    /// The content scrolled: its position and its greatest position, in pixels.
    void gescrollt(double position, double maximum);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void kachelnAnpassen();
    bool gehe(int row);

    PlakatRasterDelegate *m_delegate;
    int m_spalten = 1;
};

} // namespace tolvek
