/*
 * Shows categories as rows with several stops each: a tick, four move buttons and a drag handle.
 * The model holds order and hidden ids, the delegate paints a row, and the list turns keys, clicks
 * and drags into a row and a stop. Painting, hit testing and key handling share stopRect() and
 * stopEnabled(), so what is drawn is also what reacts. The list changes neither order nor ticks
 * itself: it emits pressed() or dropped(), and whoever listens has to update the model.
 */
#include "features/settings/category_visibility_list.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"

#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kEdge = 12;
constexpr int kTickSize = 40;
constexpr int kButton = 36;
constexpr int kHandle = 32;
// The name begins right of the tick: 12 + 40 + 12 = 64 pixels from the row's left edge.
constexpr int kTextStart = kEdge + kTickSize + 12;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// An arrow up or down, with a bar at its tip for the moves to an edge.
void paintMoveSymbol(QPainter &painter, const QRectF &box, bool upwards, bool toEdge, const QColor &colour)
{
    painter.save();
    // With the origin at the centre of the box, the turn leaves the symbol in place. After it, the
    // x axis points along the arrow, so tip and bar are placed by x alone.
    painter.translate(box.center());
    painter.rotate(upwards ? -90 : 90);
    const qreal s = 20;
    // The symbol set has a right arrow only; turned, its tip points up or down.
    paintMaterialSymbol(painter, QRectF(toEdge ? -s / 2 - 2 : -s / 2, -s / 2, s, s), MaterialSymbol::arrowForward,
                        colour);
    // With a bar the arrow sits 2 pixels further back, from -12 to 8, and the bar crosses at 11,
    // just beyond its tip. Both lie in the turned coordinates, so one set of numbers serves up and
    // down.
    if (toEdge) {
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s / 2 + 1, -s / 2 + 2), QPointF(s / 2 + 1, s / 2 - 2));
    }
    painter.restore();
}

// A row of the order screen: the tick, the name (muted while hidden) with its count below, the move buttons and
// the drag handle; the focus ring lies on the focused stop of the current row.
class CategoryRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {300, CategoryVisibilityList::kRowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The current row's stop is known only to the list, so nothing is painted for any other
        // kind of widget.
        const auto *view = qobject_cast<const CategoryVisibilityList *>(option.widget);
        if (!view)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const QColor text = AppAccent::textColor();
        const bool current = view->currentIndex() == index;
        const bool focused = current && view->hasFocus();
        if (focused)
            painter->fillRect(r, withAlpha(Qt::white, 0.06));
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(r, withAlpha(Qt::white, 0.04));
        const bool hidden = index.data(CategoryVisibilityModel::kHiddenRole).toBool();
        const int row = index.row();
        const int count = index.model()->rowCount();

        // The visible box is 20 pixels wide, centred in a stop twice that size, which leaves a
        // larger area to click.
        const QRectF tick = CategoryVisibilityList::stopRect(r, CategoryVisibilityList::tick);
        paintHaken(*painter, QRectF(tick.center() - QPointF(10, 10), QSizeF(20, 20)), !hidden,
                   AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), withAlpha(text, 0.7));

        // Buttons that cannot act are painted faintly rather than left out, so the columns stay
        // aligned across all rows. Counting through them requires the stop numbers from toTop to
        // toBottom to be consecutive.
        for (int stop = CategoryVisibilityList::toTop; stop <= CategoryVisibilityList::toBottom; ++stop) {
            const bool enabled = CategoryVisibilityList::stopEnabled(stop, row, count);
            paintMoveSymbol(*painter, CategoryVisibilityList::stopRect(r, stop),
                            stop == CategoryVisibilityList::toTop || stop == CategoryVisibilityList::up,
                            stop == CategoryVisibilityList::toTop || stop == CategoryVisibilityList::toBottom,
                            withAlpha(text, enabled ? 0.85 : 0.22));
        }
        const QRectF handle = CategoryVisibilityList::stopRect(r, CategoryVisibilityList::handle);
        painter->setPen(QPen(withAlpha(text, 0.55), 2, Qt::SolidLine, Qt::RoundCap));
        for (const qreal dy : {-5.0, 0.0, 5.0})
            painter->drawLine(QPointF(handle.center().x() - 8, handle.center().y() + dy),
                              QPointF(handle.center().x() + 8, handle.center().y() + dy));

        // The name may run up to 12 pixels before the first button; in a very narrow row the width
        // falls to 0 instead of turning negative.
        const int textEnd = CategoryVisibilityList::stopRect(r, CategoryVisibilityList::toTop).left() - 12;
        const qreal width = std::max(0, textEnd - (r.left() + kTextStart));
        const QFont nameFont = textFont(TextStyle::heading, option.font);
        const QFontMetricsF nameMetrics(nameFont);
        const QVariant items = index.data(CategoryVisibilityModel::kCountRole);
        const QFont countFont = textFont(TextStyle::caption, option.font);
        const QFontMetricsF countMetrics(countFont);
        // Without a count the block is just the name, which then sits in the middle of the row;
        // with one, both lines are centred together.
        const qreal height = nameMetrics.height() + (items.isValid() ? countMetrics.height() + 2 : 0);
        const qreal top = r.center().y() + 0.5 - height / 2;
        painter->setFont(nameFont);
        painter->setPen(hidden ? withAlpha(text, 0.38) : text);
        painter->drawText(QRectF(r.left() + kTextStart, top, width, nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
        if (items.isValid()) {
            painter->setFont(countFont);
            painter->setPen(withAlpha(text, hidden ? 0.3 : 0.6));
            painter->drawText(
                QRectF(r.left() + kTextStart, top + nameMetrics.height() + 2, width, countMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, QString::number(items.toInt()));
        }
        // Painted last, so that the ring lies over the symbols.
        if (focused)
            paintFocusRing(*painter, CategoryVisibilityList::stopRect(r, view->stop()), 8);
        painter->restore();
    }
};

} // namespace

// A reset invalidates every index taken before it. The hidden ids stay, as they are kept by id and
// not by row.
void CategoryVisibilityModel::setCategories(QList<VodCategory> categories)
{
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

// Ids without a matching category do no harm, so the set may arrive before the categories. An
// empty list sends no signal, because there would be no valid first and last index to name.
void CategoryVisibilityModel::setHidden(QSet<QString> hidden)
{
    m_hidden = std::move(hidden);
    if (!m_categories.isEmpty())
        emit dataChanged(index(0), index(int(m_categories.size()) - 1), {kHiddenRole});
}

// `to` is the row's place after the move. In A B C D, moving 1 to 3 announces place 4 and gives A
// C D B; moving 3 to 1 announces place 1 and gives A D B C. Equal places must return early, as Qt
// rejects such a move and endMoveRows() may not follow a rejected begin.
void CategoryVisibilityModel::move(int from, int to)
{
    const int n = int(m_categories.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Qt names the place before which the row goes, counted in the list before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_categories.move(from, to);
    endMoveRows();
}

QStringList CategoryVisibilityModel::ids() const
{
    QStringList ids;
    ids.reserve(m_categories.size());
    for (const VodCategory &c : m_categories)
        ids << c.id;
    return ids;
}

int CategoryVisibilityModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant CategoryVisibilityModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_categories.size())
        return {};
    const VodCategory &c = m_categories.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c.name;
    case kRowKeyRole:
        return c.id;
    case kHiddenRole:
        return m_hidden.contains(c.id);
    case kCountRole:
        // An unknown count yields an invalid value, by which the delegate drops the second line; a
        // known count of 0 is still shown.
        return c.count ? QVariant(*c.count) : QVariant();
    default:
        return {};
    }
}

// Only the space outside the rows takes drops, so a row can land between others but never on top
// of one.
Qt::ItemFlags CategoryVisibilityModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList CategoryVisibilityModel::mimeTypes() const
{
    return {kMimeType};
}

// Carries just the first index's row number as decimal text, and the caller takes ownership. The
// number holds only as long as the order does not change, so the receiver has to check it.
QMimeData *CategoryVisibilityModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kMimeType, QByteArray::number(indexes.front().row()));
    return data;
}

CategoryVisibilityList::CategoryVisibilityList(QWidget *parent) : ZeilenListe(kRowHeight, parent)
{
    setItemDelegate(new CategoryRowDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    // The base class reports only the row; the stop under the ring is added here, so this path and
    // a mouse click end in the same signal.
    connect(this, &ZeilenListe::gedrueckt, this,
            [this](const QModelIndex &index) { emit pressed(index.row(), m_stop); });
}

// Laid out from both ends, so that only the text gives way when the width changes. In a row from 0
// with width 800 the handle starts at 800 - 12 - 32 = 756 and the buttons at 756 - 4 - 144 = 608,
// each 36 wide. The 1 is added because QRect::right() is the last pixel inside, here 799.
QRect CategoryVisibilityList::stopRect(const QRect &row, int stop)
{
    const int top = row.top() + (row.height() - kTickSize) / 2;
    if (stop == tick)
        return {row.left() + kEdge, top, kTickSize, kTickSize};
    const int handleLeft = row.right() + 1 - kEdge - kHandle;
    if (stop == handle)
        return {handleLeft, top, kHandle, kTickSize};
    const int buttonsLeft = handleLeft - 4 - 4 * kButton;
    return {buttonsLeft + (stop - toTop) * kButton, top, kButton, kTickSize};
}

QString CategoryVisibilityList::tooltip(int stop)
{
    switch (stop) {
    case toTop:
        return QStringLiteral("Ganz nach oben");
    case up:
        return QStringLiteral("Eine Stelle nach oben");
    case down:
        return QStringLiteral("Eine Stelle nach unten");
    case toBottom:
        return QStringLiteral("Ganz nach unten");
    // Covers the tick, the handle and the -1 from stopAt(): an empty text means no tooltip.
    default:
        return {};
    }
}

// The first row cannot go up and the last cannot go down; in a list of one only the tick is left.
// The handle is never enabled, which keeps keys and clicks from choosing it.
bool CategoryVisibilityList::stopEnabled(int stop, int row, int count)
{
    switch (stop) {
    case tick:
        return true;
    case toTop:
    case up:
        return row > 0;
    case down:
    case toBottom:
        return row < count - 1;
    default:
        return false;
    }
}

// Moves the ring to the nearest enabled stop when its own is disabled in the current row. The tick
// is always enabled, so there is always a result; since the loop counts down and accepts equal
// distances, the lower number wins a tie.
void CategoryVisibilityList::fitStop()
{
    const QModelIndex current = currentIndex();
    const int count = model() ? model()->rowCount() : 0;
    if (current.isValid() && !stopEnabled(m_stop, current.row(), count)) {
        int best = tick;
        for (int stop = toBottom; stop >= tick; --stop)
            if (stopEnabled(stop, current.row(), count) && std::abs(stop - m_stop) <= std::abs(best - m_stop))
                best = stop;
        m_stop = best;
    }
    viewport()->update();
}

void CategoryVisibilityList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QModelIndex current = currentIndex();
    // Left and right step between the stops of the row; at its ends they pass on.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && current.isValid()) {
        const int step = key == Qt::Key_Left ? -1 : 1;
        // Disabled stops are stepped over: in the first row, right from the tick skips both upward
        // buttons.
        for (int stop = m_stop + step; stop >= tick && stop <= toBottom; stop += step) {
            if (stopEnabled(stop, current.row(), model()->rowCount())) {
                m_stop = stop;
                viewport()->update(visualRect(current));
                event->accept();
                return;
            }
        }
        // An ignored key event goes on to the parent, so the focus can leave the list sideways.
        event->ignore();
        return;
    }
    ZeilenListe::keyPressEvent(event);
}

// m_stop belongs to the list and not to a row, so going up or down keeps the ring in its column
// unless the new row has that button disabled.
void CategoryVisibilityList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    ZeilenListe::currentChanged(current, previous);
    fitStop();
}

// Returns -1 over the text, between stops and outside the rows. `row` is set even then, so a
// caller can tell an empty place from a row's text.
int CategoryVisibilityList::stopAt(QPoint pos, QModelIndex *row) const
{
    const QModelIndex index = indexAt(pos);
    if (row)
        *row = index;
    if (!index.isValid())
        return -1;
    const QRect rect = visualRect(index);
    for (int stop = tick; stop <= handle; ++stop)
        if (stopRect(rect, stop).contains(pos))
            return stop;
    return -1;
}

void CategoryVisibilityList::mousePressEvent(QMouseEvent *event)
{
    QModelIndex index;
    const int stop = stopAt(event->position().toPoint(), &index);
    // Remembers where the press began, for the two ways it can go on: startDrag() asks for the
    // handle, mouseReleaseEvent() for the stop. A press on the handle is kept out of the second,
    // so it never counts as a click.
    m_pressOnHandle = stop == handle;
    m_pressedStop = stop == handle ? -1 : stop;
    ZeilenListe::mousePressEvent(event);
    // The ring follows the mouse to an enabled stop, so the keys carry on from there.
    if (index.isValid() && stop >= tick && stop <= toBottom && stopEnabled(stop, index.row(), model()->rowCount())) {
        m_stop = stop;
        viewport()->update(visualRect(index));
    }
}

void CategoryVisibilityList::mouseReleaseEvent(QMouseEvent *event)
{
    QModelIndex index;
    const int stop = stopAt(event->position().toPoint(), &index);
    ZeilenListe::mouseReleaseEvent(event);
    // Sliding off to another stop before letting go cancels the click. A press and release on the
    // text are equal too, both -1, and are refused by the range check.
    const bool same = stop == m_pressedStop && stop >= tick && stop <= toBottom;
    m_pressedStop = -1;
    m_pressOnHandle = false;
    if (same && index.isValid() && stopEnabled(stop, index.row(), model()->rowCount()))
        emit pressed(index.row(), stop);
}

bool CategoryVisibilityList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = tooltip(stopAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // Reported as handled even without a text, so the base class does not bring up a tooltip
        // of its own.
        return true;
    }
    return ZeilenListe::viewportEvent(event);
}

void CategoryVisibilityList::startDrag(Qt::DropActions)
{
    // Only the handle drags; a press anywhere else is a click.
    const QModelIndex index = currentIndex();
    if (!m_pressOnHandle || !index.isValid())
        return;
    // Cleared before the drag starts, as exec() returns only when it is over and the button's
    // release belongs to the drag by then.
    m_pressOnHandle = false;
    m_pressedStop = -1;
    QMimeData *data = dragData(index);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The result is not used: no row has to be removed here, because dropEvent() asks for the move
    // through dropped().
    drag->exec(Qt::MoveAction);
}

// Adds the list's own address as text, the mark by which ownDrop() knows its drags again.
QMimeData *CategoryVisibilityList::dragData(const QModelIndex &index) const
{
    QMimeData *data = model() ? model()->mimeData({index}) : nullptr;
    if (data)
        data->setText(QString::number(quintptr(this)));
    return data;
}

// The format alone is not enough, since another list of this class offers it too; the address
// tells them apart.
bool CategoryVisibilityList::ownDrop(const QMimeData *data) const
{
    return data && data->hasFormat(CategoryVisibilityModel::kMimeType) &&
           data->text() == QString::number(quintptr(this));
}

void CategoryVisibilityList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ownDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    ZeilenListe::dragEnterEvent(event);
    // Accepting comes after the base call so that it has the last word.
    event->acceptProposedAction();
}

void CategoryVisibilityList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!ownDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    // The base class keeps the drop indicator up to date but may refuse a position on a row,
    // because flags() allows none there. Accepting afterwards keeps the whole list a target, and
    // dropTarget() works out the place.
    ZeilenListe::dragMoveEvent(event);
    event->acceptProposedAction();
}

// Gives the row's place after the move, as CategoryVisibilityModel::move() expects it. The upper
// half of a row means before it, the lower half after it. Taking out `from` shifts the later rows
// up by one: from 1 onto the lower half of row 3 is before 4, so the result is 3; from 3 onto the
// upper half of row 1 stays 1.
int CategoryVisibilityList::dropTarget(QPoint pos, int from) const
{
    const int count = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(pos);
    // Below the last row (or above the first): the far end.
    int before = count;
    if (index.isValid()) {
        const QRect rect = visualRect(index);
        before = pos.y() < rect.center().y() ? index.row() : index.row() + 1;
    } else if (pos.y() < 0) {
        before = 0;
    }
    return std::clamp(before > from ? before - 1 : before, 0, std::max(0, count - 1));
}

void CategoryVisibilityList::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!ownDrop(data)) {
        event->ignore();
        return;
    }
    // The view's own drop handling would move the row through the model behind the screen's back.
    QDragLeaveEvent leave;
    // A made-up leave event lets the base class end its drag state, such as the indicator, which
    // its skipped drop handling would otherwise do.
    ZeilenListe::dragLeaveEvent(&leave);
    bool ok = false;
    const int from = data->data(CategoryVisibilityModel::kMimeType).toInt(&ok);
    event->acceptProposedAction();
    // The list may have become shorter during the drag, so the row number is checked against the
    // present count.
    if (!ok || from < 0 || from >= model()->rowCount())
        return;
    const int to = dropTarget(event->position().toPoint(), from);
    // A row dropped back on its own place reports nothing.
    if (to != from)
        emit dropped(from, to);
}

} // namespace tolvek
