/*
 * Lays out a single item and lets it spread over the picture border around its slot. Each
 * setGeometry looks up the border's source from the parent widget, and a change there invalidates
 * the layout, which leads to a new decision.
 */
#include "features/shared/rand_frei.h"

#include <QWidget>

#include <utility>

namespace tolvek {

RandFrei::RandFrei(QWidget *child, QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    if (child)
        addWidget(child);
}

RandFrei::~RandFrei()
{
    delete m_item;
}

void RandFrei::addItem(QLayoutItem *item)
{
    // One widget only: a second one takes the place of the first.
    delete m_item;
    m_item = item;
}

QLayoutItem *RandFrei::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem *RandFrei::takeAt(int index)
{
    if (index != 0)
        return nullptr;
    // Ownership passes to the caller; clearing the member keeps the destructor from deleting the
    // item too.
    return std::exchange(m_item, nullptr);
}

int RandFrei::count() const
{
    return m_item ? 1 : 0;
}

QSize RandFrei::sizeHint() const
{
    return m_item ? m_item->sizeHint() : QSize(0, 0);
}

QSize RandFrei::minimumSize() const
{
    return m_item ? m_item->minimumSize() : QSize(0, 0);
}

QSize RandFrei::maximumSize() const
{
    return m_item ? m_item->maximumSize() : QLayout::maximumSize();
}

Qt::Orientations RandFrei::expandingDirections() const
{
    return m_item ? m_item->expandingDirections() : Qt::Orientations();
}

void RandFrei::setGeometry(const QRect &slot)
{
    QLayout::setGeometry(slot);
    quelleVerfolgen();
    m_fuellt = false;
    if (!m_item)
        return;
    const BildRandInfo info = m_quelle ? m_quelle->value() : BildRandInfo{};
    const QRect ganz = slot.marginsAdded(info.abstaende.toMargins());
    const QWidget *eltern = parentWidget();
    // The item grows only if there is a border, the slot matches the inner size and the grown
    // rectangle fits into the parent. With margins of 60 and 40, a slot of 1800 x 1000 at (60, 40)
    // becomes 1920 x 1080 at (0, 0).
    m_fuellt = !info.abstaende.isNull() &&
               BildRandInfo::liegtFestAuf(SizeConstraints::tight(QSizeF(slot.size())), info.innenGroesse) && eltern &&
               eltern->rect().contains(ganz);
    m_item->setGeometry(m_fuellt ? ganz : slot);
}

// A new border or inner size may change the decision even where the slot stays the same.
void RandFrei::quelleVerfolgen()
{
    const Observable<BildRandInfo> *quelle = BildRandInfo::maybeOf(parentWidget());
    if (quelle == m_quelle)
        return;
    // Without this, the previous source would go on invalidating the layout.
    disconnect(m_verbindung);
    m_quelle = quelle;
    if (quelle)
        m_verbindung = connect(quelle, &ObservableSignal::changed, this, &QLayout::invalidate);
}

} // namespace tolvek
