/*
 * Breaks a layout's items into rows and places them, with `arrange` doing the work both for the
 * height asked about a width and for the real placement, so the two cannot disagree. Empty items,
 * such as those of hidden widgets, take neither room nor spacing. Adding or taking an item
 * invalidates the layout, so that Qt asks for its sizes again. The layout owns its items until
 * `takeAt` hands them out.
 */
#include "features/shared/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace tolvek {

FlowLayout::FlowLayout(QWidget *parent, int spacing, bool centred) : QLayout(parent), m_centred(centred)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // Deletes the layout items still held; the widgets behind them belong to their parent widget.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Null past the end is how Qt's loops over a layout notice that they are done, so an index out
    // of range is no error.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    const int abstand = std::max(spacing(), 0);
    QSize groesse;
    int sichtbare = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        groesse.rwidth() += hint.width();
        groesse.rheight() = std::max(groesse.height(), hint.height());
        ++sichtbare;
    }
    // Spacing lies only between items: three visible ones have two gaps, and none at all must not
    // subtract one.
    groesse.rwidth() += abstand * std::max(sichtbare - 1, 0);
    const QMargins rand = contentsMargins();
    return groesse.grownBy(rand);
}

QSize FlowLayout::minimumSize() const
{
    QSize groesse;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            groesse = groesse.expandedTo(item->sizeHint());
    return groesse.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect innen = rect.marginsRemoved(contentsMargins());
    const int abstand = std::max(spacing(), 0);
    const bool gespiegelt = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;

    // Rows as runs of items, each with its width; then every row is placed.
    struct Reihe
    {
        QList<QLayoutItem *> items;
        int breite = 0;
        int hoehe = 0;
    };
    QList<Reihe> reihen;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // With 100 inside, spacing 10 and widths 40, 40, 30, the second item fits (90) and the
        // third (130) opens a new row. An item wider than the whole row still gets a row to
        // itself.
        if (reihen.isEmpty() ||
            (!reihen.last().items.isEmpty() && reihen.last().breite + abstand + hint.width() > innen.width()))
            reihen.append(Reihe{});
        Reihe &reihe = reihen.last();
        reihe.breite += (reihe.items.isEmpty() ? 0 : abstand) + hint.width();
        reihe.hoehe = std::max(reihe.hoehe, hint.height());
        reihe.items.append(item);
    }

    int y = innen.top();
    for (const Reihe &reihe : reihen) {
        // A row of 90 in 100 starts at 5; a row wider than the space starts below zero and sticks
        // out on both sides.
        int x = m_centred ? (innen.width() - reihe.breite) / 2 : 0;
        for (QLayoutItem *item : reihe.items) {
            const QSize hint = item->sizeHint();
            if (apply) {
                // Mirrored, an item 40 wide at 5 in a width of 100 goes to 55, as far from the
                // right edge as it was from the left.
                const int links = gespiegelt ? innen.width() - x - hint.width() : x;
                item->setGeometry(QRect(QPoint(innen.left() + links, y), hint));
            }
            x += hint.width() + abstand;
        }
        y += reihe.hoehe + abstand;
    }
    // `y` has already moved past the last row and one spacing too many, which comes off again;
    // without rows only the margins count.
    const int hoehe = reihen.isEmpty() ? 0 : y - abstand - innen.top();
    const QMargins rand = contentsMargins();
    return hoehe + rand.top() + rand.bottom();
}

} // namespace tolvek
