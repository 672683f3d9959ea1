#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>
#include <vector>

namespace tolvek {

/// The items a poster grid shows: the built part of the filtered items, as positions in their source list. The model
/// grows and shrinks at its end when only the built count changes, and resets for another list or other positions.
class PlakatModell : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    /// All filtered items, built or not.
    int total() const { return int(m_positions->size()); }

protected:
    /// Takes `positions` with `shown` of them built; `neueQuelle` when they index another list. `wechseln` switches
    /// to that list inside the model's reset. The positions are shared with the list state, not copied: a long list
    /// has a million.
    template <typename Wechsel>
    void setzen(bool neueQuelle, std::shared_ptr<const std::vector<int>> positions, int shown, Wechsel wechseln)
    {
        const int rows = std::clamp(shown, 0, int(positions->size()));
        const bool gleich = positions == m_positions || *positions == *m_positions;
        if (neueQuelle || !gleich) {
            beginResetModel();
            wechseln();
            m_positions = std::move(positions);
            m_rows = rows;
            endResetModel();
            return;
        }
        // The same positions filtered anew: the state's block is kept, the one held so far is let go.
        m_positions = std::move(positions);
        anzahlSetzen(rows);
    }
    int position(int row) const { return (*m_positions)[size_t(row)]; }
    bool gebaut(const QModelIndex &index) const { return index.isValid() && index.row() < m_rows; }

private:
    void anzahlSetzen(int rows);

    std::shared_ptr<const std::vector<int>> m_positions = std::make_shared<const std::vector<int>>();
    int m_rows = 0;
};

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
