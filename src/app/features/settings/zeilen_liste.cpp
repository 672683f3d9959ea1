/*
 * Moves the current row with the arrow keys and turns the view's activation into `gedrueckt`. The
 * current index is the only row state, since selection and editing are off. `paintHaken` is
 * independent of the view and draws on whatever painter it is given.
 */
#include "features/settings/zeilen_liste.h"

#include "core/config/app_settings.h"
#include "features/shared/material_symbol.h"
#include "features/shared/view_row_moves.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace tolvek {

ZeilenListe::ZeilenListe(int zeilenHoehe, QWidget *parent) : QListView(parent), m_zeilenHoehe(zeilenHoehe)
{
    setFrameShape(QFrame::NoFrame);
    // Lets Qt measure one row and use its size for the rest, so a delegate must not return
    // differing heights.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Half a row per step, rounded down: a height of 45 scrolls by 22 pixels.
    verticalScrollBar()->setSingleStep(zeilenHoehe / 2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (AppSettings::instance().tvMode)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // The remote's OK rule activates the current row.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit gedrueckt(index);
    });
}

void ZeilenListe::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks here, not an activation on top of them.
    mousePressEvent(event);
}

// The base class is never called, so the view's own handling of Home, End and typed search is off;
// ignored keys go on to the parent widget.
void ZeilenListe::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const QModelIndex ziel =
            rowInDirection(this, currentIndex(), key == Qt::Key_Up ? FocusDirection::up : FocusDirection::down);
        if (!ziel.isValid()) {
            event->ignore();
            return;
        }
        setCurrentIndex(ziel);
        event->accept();
        return;
    }
    // Left and right belong to the page (a subclass may use them inside the row), as do paging keys.
    event->ignore();
}

void ZeilenListe::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // A current row from an earlier visit is kept. An empty or absent model leaves the view
    // without one.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

void paintHaken(QPainter &painter, const QRectF &box, bool an, const QColor &akzent, const QColor &rand)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF kasten = box.adjusted(1, 1, -1, -1);
    if (an) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(akzent);
        painter.drawRoundedRect(kasten, 3, 3);
        paintMaterialSymbol(painter, kasten.adjusted(1, 1, -1, -1), MaterialSymbol::check, Qt::white);
    } else {
        // The 2 wide pen lies half outside its path, so the path is inset by 1 more. For a 20 by
        // 20 box the path is 16 by 16 and the outline reaches 18 by 18, the same size as the
        // filled box.
        painter.setPen(QPen(rand, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(kasten.adjusted(1, 1, -1, -1), 2, 2);
    }
    painter.restore();
}

} // namespace tolvek
