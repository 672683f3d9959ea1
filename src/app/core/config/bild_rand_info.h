#pragma once

#include "core/utils/observable.h"

#include <QMarginsF>
#include <QSizeF>

class QWidget;

namespace tolvek {

/// The smallest and the largest size a layout lets an element take.
struct SizeConstraints
{
    QSizeF min;
    QSizeF max;

    static SizeConstraints tight(const QSizeF &size) { return {size, size}; }
};

/// The picture border as a frame applies it to the widgets inside it: the margins in logical pixels (all 0
/// without a border) and the size left between them.
struct BildRandInfo
{
    QMarginsF abstaende;
    QSizeF innenGroesse;

    /// The full screen: the inner size plus the margins.
    QSizeF schirm() const;
    /// The margins for an element that wants to reach into the border: only when there is a border and the
    /// element is laid out tight on the full screen; otherwise all 0.
    QMarginsF ueberstand(const SizeConstraints &constraints) const;

    /// Tight constraints (the minimum not below the maximum) whose size differs from `size` by less than half a
    /// pixel in both directions.
    static bool liegtFestAuf(const SizeConstraints &constraints, const QSizeF &size);

    /// The info of the nearest frame around `widget` (the widget itself included), or nullptr; its `changed`
    /// tells when margins or inner size change.
    static const Observable<BildRandInfo> *maybeOf(const QWidget *widget);
    /// The full screen of the nearest frame, else the size of the widget's window.
    static QSizeF schirmVon(const QWidget *widget);
    /// Makes `frame` publish the border it applies to its descendants; owned by `frame`.
    static Observable<BildRandInfo> *bereitstellen(QWidget *frame);

    bool operator==(const BildRandInfo &other) const = default;
};

} // namespace tolvek
