#pragma once

#include "features/shared/focus_ring.h"

namespace tolvek {

/// A row of the folder picker's list (`OrdnerModell`): "use this folder" as a filled button with a tick, the parent
/// folder with an upward arrow, a subfolder with a folder symbol, its name and a chevron, and the centred note that
/// there are none. The hover and the focus ring come from the base.
class OrdnerZeile final : public FocusRingDelegate
{
public:
    static constexpr int kHoehe = 52;

    explicit OrdnerZeile(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace tolvek
