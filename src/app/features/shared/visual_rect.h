#pragma once

#include <QRectF>

namespace tolvek {

/// Painted rows lay themselves out from the leading edge; this turns such a rectangle inside `bounds` into where it
/// stands on screen: unchanged left to right, mirrored about the middle of `bounds` right to left.
inline QRectF visualRect(Qt::LayoutDirection direction, const QRectF &bounds, const QRectF &logical)
{
    if (direction != Qt::RightToLeft)
        return logical;
    return {bounds.left() + bounds.right() - logical.right(), logical.top(), logical.width(), logical.height()};
}

} // namespace tolvek
