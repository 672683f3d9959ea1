#include "features/shared/plakat_raster.h"

#include "features/shared/poster_metrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace tolvek {

int PlakatModell::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

void PlakatModell::anzahlSetzen(int rows)
{
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

PlakatRaster::PlakatRaster(QAbstractItemModel *model, PlakatRasterDelegate *delegate, QWidget *parent)
    : QListView(parent), m_delegate(delegate)
{
    model->setParent(this);
    delegate->setParent(this);
    setModel(model);
    setItemDelegate(delegate);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // OK reaches a view as its activation (the application's OK rule, or the view's own Return); a tap is a click,
    // unless the style activates on a single click already.
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit gewaehlt(index.row()); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            emit gewaehlt(index.row());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int wert) { emit gescrollt(wert, verticalScrollBar()->maximum()); });
}

void PlakatRaster::ansichtGewechselt()
{
    const bool grid = m_delegate->grid();
    const QListView::ViewMode modus = grid ? QListView::IconMode : QListView::ListMode;
    if (viewMode() != modus) {
        // The mode brings its own flow and movement; the grid's tiles wrap into rows and never move.
        setViewMode(modus);
        setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
        setWrapping(grid);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
    }
    kachelnAnpassen();
    viewport()->update();
}

int PlakatRaster::spalten() const
{
    return m_delegate->grid() ? m_spalten : 1;
}

void PlakatRaster::kachelnAnpassen()
{
    if (!m_delegate->grid()) {
        setGridSize({});
        m_spalten = 1;
        return;
    }
    const double aspect = posterAspect();
    const double hoechstens = posterExtent(this, aspect);
    // Laid out as if the scroll bar stood there already, whether it does or not: its arrival would otherwise push the
    // last tile of every row into the next. The view wraps a row that reaches its last pixel.
    const int breite = std::max(1, maximumViewportSize().width() - verticalScrollBar()->sizeHint().width() - 1);
    m_spalten = std::max(1, int(std::ceil((breite + kAbstand) / (hoechstens + kAbstand))));
    // Each tile's cell holds the gap on its right: the cells fill the row without reaching past it.
    const int zelle = std::max(kAbstand + 1, breite / m_spalten);
    const int kachel = zelle - kAbstand;
    const QSize groesse(kachel, int(std::lround(kachel / aspect)) + m_delegate->textHoehe(font()));
    m_delegate->setKachel(groesse);
    setGridSize(QSize(zelle, groesse.height() + kAbstand));
}

void PlakatRaster::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    kachelnAnpassen();
}

bool PlakatRaster::gehe(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return false;
    setCurrentIndex(model()->index(row, 0));
    scrollTo(currentIndex());
    return true;
}

void PlakatRaster::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int n = model()->rowCount();
    const int spalte = row % spalten();
    switch (event->key()) {
    case Qt::Key_Menu:
        event->accept();
        if (!event->isAutoRepeat() && n > 0)
            emit menue(row);
        return;
    case Qt::Key_Right:
        // The last tile keeps the focus; a row's end goes on to the next row's first tile.
        if (m_delegate->grid()) {
            event->accept();
            gehe(row + 1);
            return;
        }
        break;
    case Qt::Key_Left:
        if (spalte > 0 && gehe(row - 1)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
        if (gehe(row - spalten())) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        // A short last row takes the focus on its last tile.
        if (row + spalten() < n ? gehe(row + spalten()) : (row / spalten() < (n - 1) / spalten() && gehe(n - 1))) {
            event->accept();
            return;
        }
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    event->ignore();
}

void PlakatRaster::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::RightButton)
        emit menue(index.row());
}

} // namespace tolvek
