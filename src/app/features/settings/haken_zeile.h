#pragma once

#include "core/config/app_theme.h"
#include "features/shared/focus_ring.h"

namespace tolvek {

/// A tick row of a category choice: the box at the start, the name, the item count (the model's
/// `KategorieHakenModell::kAnzahlRolle`) at the end. The hover and the focus ring come from the base.
class HakenZeile final : public FocusRingDelegate
{
public:
    /// How a list sets out its rows.
    struct Mass
    {
        int hoehe = 0;
        /// Box and count from the row's edges.
        qreal rand = 0;
        /// Where the name begins.
        qreal textAnfang = 0;
        TextStyle name = TextStyle::body;
        TextStyle anzahl = TextStyle::caption;
    };

    explicit HakenZeile(Mass mass, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Mass m_mass;
};

} // namespace tolvek
