#include "features/vod/vod_film_grid.h"

#include "features/shared/plakat_bild.h"
#include "features/shared/poster_metrics.h"
#include "features/vod/vod_film_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace tolvek {

VodFilmGrid::VodFilmGrid(QWidget *parent)
    : QListView(parent), m_model(new VodFilmModel(this)), m_plakate(new PlakatAbruf(this)),
      m_delegate(new VodFilmDelegate(*m_model, *m_plakate, this))
{
    setObjectName(QStringLiteral("vod-filme"));
    setModel(m_model);
    setItemDelegate(m_delegate);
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
    connect(m_plakate, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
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
    setAnsicht({});
}

void VodFilmGrid::setAnsicht(const VodFilmAnsicht &ansicht)
{
    m_delegate->setAnsicht(ansicht);
    const QListView::ViewMode modus = ansicht.grid ? QListView::IconMode : QListView::ListMode;
    if (viewMode() != modus) {
        // The mode brings its own flow and movement; the grid's tiles wrap into rows and never move.
        setViewMode(modus);
        setFlow(ansicht.grid ? QListView::LeftToRight : QListView::TopToBottom);
        setWrapping(ansicht.grid);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
    }
    kachelnAnpassen();
    viewport()->update();
}

int VodFilmGrid::spalten() const
{
    return m_delegate->ansicht().grid ? m_spalten : 1;
}

void VodFilmGrid::kachelnAnpassen()
{
    if (!m_delegate->ansicht().grid) {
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
    const QSize groesse(kachel, int(std::lround(kachel / aspect)) + VodFilmDelegate::textHoehe(font()));
    m_delegate->setKachel(groesse);
    setGridSize(QSize(zelle, groesse.height() + kAbstand));
}

void VodFilmGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    kachelnAnpassen();
}

bool VodFilmGrid::gehe(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    setCurrentIndex(m_model->index(row));
    scrollTo(currentIndex());
    return true;
}

void VodFilmGrid::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int n = m_model->rowCount();
    const int spalte = row % spalten();
    switch (event->key()) {
    case Qt::Key_Menu:
        event->accept();
        if (!event->isAutoRepeat() && n > 0)
            emit menue(row);
        return;
    case Qt::Key_Right:
        // The last tile keeps the focus; a row's end goes on to the next row's first tile.
        if (m_delegate->ansicht().grid) {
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

void VodFilmGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::RightButton)
        emit menue(index.row());
}

} // namespace tolvek
