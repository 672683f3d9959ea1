#include "features/shared/view_row_moves.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

// Bounds the rows read for one step, even for a layout that breaks the reading order.
constexpr int kMaxScan = 1024;

// The rows of one level and column of a view, with their rectangles; hidden and disabled rows have none.
class Rows
{
public:
    Rows(const QAbstractItemView *view, const QModelIndex &sample)
        : m_view(view), m_model(view->model()), m_parent(sample.isValid() ? sample.parent() : view->rootIndex()),
          m_column(sample.isValid() ? sample.column() : 0)
    {}

    int count() const { return m_model ? m_model->rowCount(m_parent) : 0; }
    QModelIndex at(int row) const { return m_model->index(row, m_column, m_parent); }

    std::optional<QRectF> rect(int row) const
    {
        const QModelIndex index = at(row);
        if (!index.flags().testFlag(Qt::ItemIsEnabled))
            return std::nullopt;
        const QRect r = m_view->visualRect(index);
        if (!r.isValid())
            return std::nullopt;
        return QRectF(r);
    }

private:
    const QAbstractItemView *m_view;
    const QAbstractItemModel *m_model;
    QModelIndex m_parent;
    int m_column;
};

struct Found
{
    QList<int> rows;
    QList<QRectF> rects;

    void add(int row, const QRectF &rect)
    {
        rows.append(row);
        rects.append(rect);
    }
};

bool overlapsRow(const QRectF &r, const QRectF &from)
{
    return r.top() < from.bottom() && r.bottom() > from.top();
}

// The rows after (step 1) or before (step -1) `start` that can be the nearest one below or above: reading
// stops once a row lies wholly beyond the nearest centre found so far.
Found verticalNeighbours(const Rows &rows, int start, int step, const QRectF &from)
{
    Found found;
    std::optional<qreal> nearest;
    const int n = rows.count();
    for (int row = start + step, scanned = 0; row >= 0 && row < n && scanned < kMaxScan; row += step, ++scanned) {
        const std::optional<QRectF> r = rows.rect(row);
        if (!r)
            continue;
        if (nearest && (step > 0 ? r->top() > *nearest : r->bottom() < *nearest))
            break;
        const bool beyond = step > 0 ? r->top() >= from.bottom() - kEdgeSlack : r->bottom() <= from.top() + kEdgeSlack;
        if (!beyond)
            continue;
        found.add(row, *r);
        const qreal centre = r->center().y();
        if (!nearest || (step > 0 ? centre < *nearest : centre > *nearest))
            nearest = centre;
    }
    return found;
}

// The rows of the current visual row on one side of `start`.
Found rowNeighbours(const Rows &rows, int start, int step, const QRectF &from)
{
    Found found;
    const int n = rows.count();
    for (int row = start + step, scanned = 0; row >= 0 && row < n && scanned < kMaxScan; row += step, ++scanned) {
        const std::optional<QRectF> r = rows.rect(row);
        if (!r)
            continue;
        if (!overlapsRow(*r, from))
            break;
        found.add(row, *r);
    }
    return found;
}

} // namespace

QModelIndex rowInDirection(const QAbstractItemView *view, const QModelIndex &current, FocusDirection dir)
{
    if (!view || !view->model() || !current.isValid())
        return {};
    const Rows rows(view, current);
    const QRectF from = QRectF(view->visualRect(current));
    const int step = dir == FocusDirection::down || dir == FocusDirection::right ? 1 : -1;
    const bool vertical = dir == FocusDirection::down || dir == FocusDirection::up;
    const Found found =
        vertical ? verticalNeighbours(rows, current.row(), step, from) : rowNeighbours(rows, current.row(), step, from);
    const std::optional<qsizetype> pick = pickInDirection(from, found.rects, dir);
    return pick ? rows.at(found.rows[*pick]) : QModelIndex();
}

QModelIndex edgeRow(const QAbstractItemView *view, const QModelIndex &sample, bool first, qreal x)
{
    if (!view || !view->model())
        return {};
    const Rows rows(view, sample);
    const int n = rows.count();
    const int step = first ? 1 : -1;
    Found edge;
    std::optional<QRectF> anchor;
    for (int row = first ? 0 : n - 1, scanned = 0; row >= 0 && row < n && scanned < kMaxScan; row += step, ++scanned) {
        const std::optional<QRectF> r = rows.rect(row);
        if (!r)
            continue;
        if (!anchor)
            anchor = r;
        else if (first ? r->top() > anchor->top() + kEdgeSlack : !overlapsRow(*r, *anchor))
            break;
        edge.add(row, *r);
    }
    if (edge.rows.isEmpty())
        return {};
    // The last row: the rows sharing the last one's line whose bottom is within the slack of the lowest bottom.
    qreal lowest = anchor->bottom();
    for (const QRectF &r : edge.rects)
        lowest = std::max(lowest, r.bottom());
    qsizetype best = -1;
    for (qsizetype i = 0; i < edge.rects.size(); ++i) {
        if (!first && edge.rects[i].bottom() < lowest - kEdgeSlack)
            continue;
        if (best < 0 || std::abs(edge.rects[i].center().x() - x) < std::abs(edge.rects[best].center().x() - x))
            best = i;
    }
    return rows.at(edge.rows[best]);
}

} // namespace tolvek
